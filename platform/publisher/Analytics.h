// The publisher's analytics events on the desktop: each event is appended as one JSON line
// ({"time": ms since 1970, "event": label, "params": {...}}) to a file in the data folder,
// and, when an http(s) endpoint is set, posted there from a background thread in batches
// (newline-separated lines). A batch the endpoint does not take is tried three times, one
// and then two seconds apart, then dropped from the upload (the file keeps every event).
// Nothing here blocks the caller on the network.
#pragma once

#include <string>

namespace publisher {

class Analytics {
public:
    // `file`: the JSON-lines file (its folder is created); `endpoint`: "" for none; anything
    // but http(s) is refused with one error line.
    static void Configure(const std::string& file, const std::string& endpoint = {});
    static const std::string& file();
    // Appends one event; `paramsJson` is JSON text (kept as a string when it does not parse).
    static void Send(const std::string& label, const std::string& paramsJson);
    // Waits (at most `seconds`) until the uploader has nothing left; false on timeout.
    static bool Flush(double seconds);
    // Batches posted with success / dropped after their last try, since Configure.
    static int postedBatches();
    static int droppedBatches();
};

}  // namespace publisher
