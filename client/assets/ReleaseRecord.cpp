/*
 * Writes, reads and checks the text that ties a content version to one manifest package. For
 * hashes the package and Format turns the record into text; on the reading side Parse rebuilds it,
 * Names compares version and manifest name, and Matches hashes the bytes at hand. Parse shows only
 * that the text is well formed, so a caller needs both Names and Matches to tie it to a given
 * manifest.
 */
#include "assets/ReleaseRecord.h"

#include <map>

#include "assets/CryptorUtils.h"

namespace client {

namespace {

// Also strips the control characters from tab to carriage return, which is how "\r\n" line ends
// are tolerated. The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Upper case is refused because Matches compares digests as plain text.
bool IsHex64(std::string_view s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

ReleaseRecord ReleaseRecord::For(std::string resVersion, std::string manifest,
                                 std::span<const uint8_t> manifestBytes) {
    return {std::move(resVersion), std::move(manifest), CryptorUtils::Sha256Hex(manifestBytes)};
}

std::string ReleaseRecord::Format() const {
    return "release 1\nres_version " + resVersion + "\nmanifest " + manifest + "\nsha256 " + sha256 + "\n";
}

std::optional<ReleaseRecord> ReleaseRecord::Parse(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<ReleaseRecord> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (text.size() > MaxBytes) return fail("it is larger than " + std::to_string(MaxBytes) + " bytes");
    std::map<std::string, std::string, std::less<>> fields;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        // Without a final newline nl is npos, and substr then takes all the remaining text as the
        // last line.
        std::string_view line = Trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (line.empty()) continue;
        // Only a space separates key and value, not a tab. The line is already trimmed, so
        // "manifest " has no space left and fails here.
        const size_t sp = line.find(' ');
        if (sp == std::string_view::npos) return fail("the line '" + std::string(line) + "' has no value");
        std::string key(line.substr(0, sp));
        // emplace refuses a key it already holds, so a repeated key fails even when it is one the
        // record does not use.
        if (!fields.emplace(key, std::string(Trim(line.substr(sp + 1)))).second)
            return fail("the key '" + key + "' is given twice");
    }
    for (const char* key : {"release", "res_version", "manifest", "sha256"})
        if (!fields.count(key)) return fail(std::string("the key '") + key + "' is missing");
    if (fields["release"] != "1") return fail("release format " + fields["release"] + " is not known");
    if (!IsHex64(fields["sha256"])) return fail("sha256 is not 64 lower-case hex digits");
    if (fields["res_version"].empty() || fields["manifest"].empty()) return fail("a value is empty");
    return ReleaseRecord{fields["res_version"], fields["manifest"], fields["sha256"]};
}

bool ReleaseRecord::Names(std::string_view version, std::string_view manifestName, std::string* error) const {
    // Only the version is trimmed: "1.0.2\n" matches 1.0.2, while the manifest name must be equal
    // byte for byte.
    if (Trim(version) != resVersion) {
        if (error)
            *error = "it is the record of content " + resVersion + ", not of " + std::string(Trim(version));
        return false;
    }
    if (manifestName != manifest) {
        if (error) *error = "it names the manifest " + manifest + ", not " + std::string(manifestName);
        return false;
    }
    return true;
}

bool ReleaseRecord::Matches(std::span<const uint8_t> manifestBytes) const {
    return CryptorUtils::Sha256Hex(manifestBytes) == sha256;
}

}  // namespace client
