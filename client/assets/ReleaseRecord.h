// The release record "res_release.bytes": one signed text that binds a content version to
// the exact manifest package of that release, so a signed version file cannot be paired
// with another release's signed manifest.
//
//   release 1
//   res_version 1.0.2
//   manifest Quillo
//   sha256 <SHA-256 of the manifest package file, 64 lower-case hex digits>
//
// One "key value" pair per line ("\r" ignored), each key once, in any order; lines with
// other keys are ignored. Signed like the version files ("res_release.bytes.sig").
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace client {

struct ReleaseRecord {
    static constexpr const char* FileName = "res_release.bytes";
    static constexpr size_t MaxBytes = 4096;

    std::string resVersion;
    std::string manifest;  // the manifest package's name
    std::string sha256;    // of the manifest package file

    // The record for a manifest package's bytes.
    static ReleaseRecord For(std::string resVersion, std::string manifest,
                             std::span<const uint8_t> manifestBytes);
    std::string Format() const;
    // None, with `error` saying why, when the text is no release record.
    static std::optional<ReleaseRecord> Parse(std::string_view text, std::string* error = nullptr);
    // Whether the record names this content version (compared as trimmed text) and the
    // manifest package of this name; else `error` says what differs.
    bool Names(std::string_view resVersion, std::string_view manifestName,
               std::string* error = nullptr) const;
    // Whether `manifestBytes` are the manifest package the record names (its SHA-256).
    bool Matches(std::span<const uint8_t> manifestBytes) const;
};

}  // namespace client
