#include "util/StringTools.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace client {

namespace {

// Drops trailing zeros of a fraction, and the "." when nothing is left after it.
void TrimFraction(std::string& s) {
    // Without this test an integer such as "100" would lose its zeros.
    if (s.find('.') == std::string::npos) return;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
}

}  // namespace

std::string StringTools::GeneralForm(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    // Also catches negative zero, which therefore prints without a sign.
    if (value == 0) return "0";
    // Rounded to 7 significant digits first: the exponent is that of the rounded value.
    std::string sci = fmt::format("{:.6e}", double(value));
    size_t e = sci.find('e');
    int exponent = std::atoi(sci.c_str() + e + 1);
    if (exponent >= 7 || exponent < -5) {
        std::string mantissa = sci.substr(0, e);
        TrimFraction(mantissa);
        return fmt::format("{}E{}{:02}", mantissa, exponent < 0 ? '-' : '+', std::abs(exponent));
    }
    // Seven significant digits leave 6 - exponent decimals: 12345.5 has exponent 4, gives
    // "12345.50" and is trimmed to "12345.5".
    std::string fixed = fmt::format("{:.{}f}", double(std::stod(sci)), std::max(0, 6 - exponent));
    TrimFraction(fixed);
    return fixed;
}

std::string StringTools::GetValueSepStr(float value) {
    std::string out;
    // The sign is set aside because the loop below counts characters: "-123" would otherwise
    // become "-,123".
    if (value < 0) {
        out = "-";
        value = -value;
    }
    std::string s = GeneralForm(value);
    if (!std::isfinite(value)) return out + s;
    // Only the digits before the "." (or the exponent) are grouped.
    size_t dot = s.find_first_of(".E");
    // k counts the characters from the "." or "E" to the end. For "12345.5" n is 7 and k is 2, so
    // at i = 2 three integer digits are left and the comma goes in.
    long k = dot == std::string::npos ? 0 : long(s.size() - dot);
    long n = long(s.size());
    for (long i = 0; i < n; ++i) {
        long left = n - i - k;
        if (i > 0 && left > 0 && left % 3 == 0) out += ',';
        out += s[size_t(i)];
    }
    return out;
}

std::string StringTools::FormatSpecSyecSymbol(const std::string& str) {
    std::string out;
    out.reserve(str.size());
    for (char c : str) {
        if (c == ' ')
            out += "\u3000";
        else
            out += c;
    }
    return out;
}

int32_t StringTools::BitRShift(int32_t value, int32_t offset) {
    return value >> (offset & 31);
}

int32_t StringTools::BitLShift(int32_t value, int32_t offset) {
    // Shifting as unsigned lets bits drop off the top without signed overflow.
    return int32_t(uint32_t(value) << (offset & 31));
}

}  // namespace client
