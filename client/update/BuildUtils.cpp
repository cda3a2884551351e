/*
 * Parses and compares the small texts an update depends on: dotted version numbers, 32-bit
 * integers, package names and the size list. The functions keep no state between calls, and bad
 * text is reported through the error log or a false result. SplitDots and ParsePart do the
 * groundwork. ParsePart throws on bad input, and its callers absorb that: TryParseInt returns
 * false, CheckIsNewVersion logs the error and answers false. ParseAssetBundlesSize passes names
 * through IsSafePackageName before they become keys.
 */
#include "update/BuildUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Debug.h"

namespace client {

namespace {

// Empty parts are kept, so "1..2" gives three parts and an empty text gives one. The views point
// into the text behind `s`, which must outlive them.
std::vector<std::string_view> SplitDots(std::string_view s) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t p = s.find('.', start);
        if (p == std::string_view::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, p - start));
        start = p + 1;
    }
}

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A 32-bit decimal integer with an optional sign and white space around it.
int ParsePart(std::string_view s) {
    std::string_view t = Trim(s);
    bool neg = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        neg = t[0] == '-';
        t.remove_prefix(1);
    }
    // Reached for blank text and also for a lone sign. White space after the sign is refused by
    // the digit loop, so " -5 " parses but "- 5" does not.
    if (t.empty())
        throw std::invalid_argument(fmt::format("Input string '{}' was not in a correct format.", s));
    int64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            throw std::invalid_argument(fmt::format("Input string '{}' was not in a correct format.", s));
        v = v * 10 + (c - '0');
        // Checked after each digit, so a long run of digits stops here well before the 64-bit
        // value can overflow. The bound is one above INT32_MAX because 2147483648 is still valid
        // behind a minus sign; the check after the loop refuses it without one.
        if (v > int64_t(INT32_MAX) + 1)
            throw std::out_of_range(
                fmt::format("Value '{}' was either too large or too small for an Int32.", s));
    }
    if (neg) v = -v;
    if (v > INT32_MAX || v < INT32_MIN)
        throw std::out_of_range(fmt::format("Value '{}' was either too large or too small for an Int32.", s));
    return int(v);
}

// C#-style Int32.TryParse: optional white space and sign around decimal digits.
bool TryParseInt(std::string_view s, int& out) {
    try {
        out = ParsePart(s);
        return true;
    } catch (const std::exception&) {
        // ParseAssetBundlesSize relies on this zero: it stores the size even when parsing failed.
        out = 0;
        return false;
    }
}

}  // namespace

bool BuildUtils::IsVersionText(std::string_view text) {
    // Bounds the work before the text is split.
    if (text.size() > 256) return false;
    std::vector<std::string_view> parts = SplitDots(text);
    int v = 0;
    // Only the first three parts count; further parts ("1.0.1.b") are ignored.
    return parts.size() >= 3 && std::all_of(parts.begin(), parts.begin() + 3,
                                            [&](std::string_view p) { return TryParseInt(p, v); });
}

bool BuildUtils::IsSafePackageName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (true) {
        size_t p = name.find('/', start);
        std::string_view part =
            name.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start);
        // Empty parts cover doubled and trailing slashes: "ui//a" and "ui/" are both refused,
        // while "ui/a.b" passes.
        if (part.empty() || part == "." || part == "..") return false;
        if (p == std::string_view::npos) return true;
        start = p + 1;
    }
}

std::unordered_map<std::string, int> BuildUtils::ParseAssetBundlesSize(std::string_view text) {
    // Trimming first keeps a final newline from counting as an empty line. Wholly blank text still
    // runs the loop once and logs one "line empty!".
    std::string all(Trim(text));
    std::erase(all, '\r');
    std::unordered_map<std::string, int> sizes;
    size_t start = 0;
    while (true) {
        size_t nl = all.find('\n', start);
        std::string line = all.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (line.empty()) {
            engine::Debug::LogError("line empty!");
        } else if (line.find(',') == std::string::npos) {
            engine::Debug::LogError("line split err : " + line);
        } else {
            size_t c1 = line.find(',');
            // Text after a second comma is ignored: "ui/a,12,x" gives the name "ui/a" and the size
            // 12.
            size_t c2 = line.find(',', c1 + 1);
            std::string name = line.substr(0, c1);
            std::string_view sizeText = std::string_view(line).substr(
                c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
            int size = 0;
            if (!IsSafePackageName(name)) {
                engine::Debug::LogError("Refused package name in the size file : " + line);
            } else {
                if (!TryParseInt(sizeText, size)) engine::Debug::LogError("size TryParse err : " + line);
                if (!sizes.emplace(name, size).second)
                    engine::Debug::LogError("size file lists a package twice : " + line);
            }
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return sizes;
}

bool BuildUtils::CheckIsNewVersion(std::string_view sourceVersion, std::string_view targetVersion) {
    auto src = SplitDots(sourceVersion);
    auto dst = SplitDots(targetVersion);
    if (src.size() < 3 || dst.size() < 3) return false;
    int a[3], b[3];
    try {
        for (int i = 0; i < 3; ++i) a[i] = ParsePart(src[i]);
        for (int i = 0; i < 3; ++i) b[i] = ParsePart(dst[i]);
    } catch (const std::exception& e) {
        engine::Debug::LogError(fmt::format(
            "parse version error. clientversion: {0} serverversion: {1}\n {2}\n{3}", sourceVersion,
            targetVersion, e.what(), "  at client::BuildUtils::CheckIsNewVersion"));
        return false;
    }
    // The first differing part decides, compared as a number: from 1.9.5 to 1.10.0 the second part
    // gives 10 > 9, so the target is newer. Equal versions fall through to false.
    for (int i = 0; i < 3; ++i)
        if (a[i] != b[i]) return b[i] > a[i];
    return false;
}

std::string BuildUtils::KBSizeToString(int kbSize) {
    if (kbSize >= 1024) {
        // For example 1100 KB is about 1.074 MB, which becomes 11 tenths and prints "1.1M"; 2047
        // KB rounds up to 20 tenths, "2.0M".
        float mb = float(kbSize) * (1.0f / 1024.0f);
        // One decimal, halves rounded away from zero.
        auto tenths = int64_t(std::floor(double(mb) * 10.0 + 0.5));
        return fmt::format("{}.{}M", tenths / 10, tenths % 10);
    }
    return fmt::format("{}K", kbSize);
}

}  // namespace client
