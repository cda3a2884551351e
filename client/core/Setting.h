// The two addresses shared by the client and the Lua scripts.
#pragma once

#include <optional>
#include <string>

namespace client {

class Setting {
public:
    template <class M>
    static void Describe(M& m) {
        m.StaticField("SERVER_RESOURCE_ADDR", &SERVER_RESOURCE_ADDR)
            .StaticField("REPORT_ERROR_URL", &REPORT_ERROR_URL);
    }

    // The content server's base address; none until the content updater reads it.
    static inline std::optional<std::string> SERVER_RESOURCE_ADDR;
    // Where the logger posts its error reports; set by the scripts.
    static inline std::optional<std::string> REPORT_ERROR_URL;
};

}  // namespace client
