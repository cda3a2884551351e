// Number and text formatting for the scripts.
#pragma once

#include <cstdint>
#include <string>

namespace client {

class StringTools {
public:
    template <class M>
    static void Describe(M& m) {
        m.Static("GetValueSepStr", &StringTools::GetValueSepStr)
            .Static("FormatSpecSyecSymbol", &StringTools::FormatSpecSyecSymbol)
            .Static("BitRShift", &StringTools::BitRShift)
            .Static("BitLShift", &StringTools::BitLShift);
    }

    // A float in its general single-precision form (at most 7 significant digits, exponent
    // form from 1E+07 up and below 1E-05) with "," between groups of three digits of the
    // integer part: 12345.5 -> "12,345.5", -1234 -> "-1,234", 1234567.5 -> "1,234,568"
    // (an exponent form has one integer digit: 1E-06 stays as it is).
    static std::string GetValueSepStr(float value);
    // Every space (U+0020) replaced by the ideographic space U+3000.
    static std::string FormatSpecSyecSymbol(const std::string& str);
    // Arithmetic right shift and left shift by `offset` modulo 32.
    static int32_t BitRShift(int32_t value, int32_t offset);
    static int32_t BitLShift(int32_t value, int32_t offset);

    // The general form of step 1 (no grouping).
    static std::string GeneralForm(float value);
};

}  // namespace client
