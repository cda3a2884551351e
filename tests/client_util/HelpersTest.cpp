// The byte reader, number and text formatting, and random names from a packed name table.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <stdexcept>

#include "client_assets/ContentFixture.h"
#include "util/ByteUtils.h"
#include "util/NameUtils.h"
#include "util/StringTools.h"

namespace {

namespace fs = std::filesystem;
using client::ByteUtils;
using client::NameUtils;
using client::StringTools;

// The array packs seven values back to back, and each read moves curReadIndex by the size of its
// type: 4 + 2 + 1 + 4 + 4 + 4 + 4 = 23. The bytes fe ff ff ff must come back as the signed -2, and
// 78 56 34 12 as 0x12345678, lowest byte first.
TEST(ByteUtilsTest, ReadsLittleEndianValuesInSequence) {
    float f = -1.5f;
    uint8_t fb[4];
    std::memcpy(fb, &f, 4);  // little-endian machine
    ByteUtils::StartRead({0x01, 0x00, 0x00, 0x00,  0x02,  0x00,  0xff,  0xfe, 0xff, 0xff, 0xff, 0x78,
                          0x56, 0x34, 0x12, fb[0], fb[1], fb[2], fb[3], 0xff, 0xff, 0xff, 0xff});
    EXPECT_EQ(ByteUtils::ReadInt(), 1);
    EXPECT_EQ(ByteUtils::ReadUInt16(), 2);
    EXPECT_EQ(ByteUtils::ReadByte(), 0xff);
    EXPECT_EQ(ByteUtils::ReadInt(), -2);
    EXPECT_EQ(ByteUtils::ReadUInt32(), 0x12345678u);
    EXPECT_EQ(ByteUtils::ReadFloat(), -1.5f);
    EXPECT_EQ(ByteUtils::ReadUInt32(), 0xffffffffu);
    EXPECT_EQ(ByteUtils::curReadIndex, 23);
}

TEST(ByteUtilsTest, ReadingPastTheEndRaisesAndKeepsThePosition) {
    ByteUtils::StartRead({1, 2, 3});
    EXPECT_EQ(ByteUtils::ReadUInt16(), 0x0201);
    // One byte is left at index 2, too few for either type. A failed read must not consume it, or
    // the ReadByte below could not return 3.
    EXPECT_THROW(ByteUtils::ReadInt(), std::out_of_range);
    EXPECT_THROW(ByteUtils::ReadUInt16(), std::out_of_range);
    EXPECT_EQ(ByteUtils::curReadIndex, 2);
    EXPECT_EQ(ByteUtils::ReadByte(), 3);
    EXPECT_THROW(ByteUtils::ReadByte(), std::out_of_range);
    // A new array starts over.
    ByteUtils::StartRead({9});
    EXPECT_EQ(ByteUtils::ReadByte(), 9);
}

TEST(StringToolsTest, GroupsTheIntegerPartOfTheGeneralForm) {
    // Values are floats shown with at most seven significant digits, so 1234567.5 rounds to
    // 1,234,568. Commas go only into the integer part. From eight integer digits, or below
    // 0.00001, the text turns to exponent form.
    const std::pair<float, const char*> cases[] = {
        {12345.5f, "12,345.5"},
        {-1234, "-1,234"},
        {999, "999"},
        {1234567.5f, "1,234,568"},
        {0.5f, "0.5"},
        {100000, "100,000"},
        {0, "0"},
        {-0.25f, "-0.25"},
        {1000, "1,000"},
        {123456, "123,456"},
        {12345678, "1.234568E+07"},
        {0.00001f, "0.00001"},
        {0.000001f, "1E-06"},
        {-999999.9f, "-999,999.9"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(StringTools::GetValueSepStr(value), text) << value;
}

TEST(StringToolsTest, SpacesAndShifts) {
    EXPECT_EQ(StringTools::FormatSpecSyecSymbol("a b"), "a\u3000b");
    EXPECT_EQ(StringTools::FormatSpecSyecSymbol("  é "), "\u3000\u3000é\u3000");
    EXPECT_EQ(StringTools::BitRShift(-8, 1), -4);
    EXPECT_EQ(StringTools::BitRShift(-1, 31), -1);
    // Shift counts are taken modulo 32: 36 becomes 4, and 256 >> 4 is 16. Right shifts keep the
    // sign, which is why -1 shifted by 31 stays -1.
    EXPECT_EQ(StringTools::BitRShift(256, 36), 16);
    EXPECT_EQ(StringTools::BitLShift(1, 33), 2);
    EXPECT_EQ(StringTools::BitLShift(1, 31), INT32_MIN);
    EXPECT_EQ(StringTools::BitLShift(3, -1), INT32_MIN);  // -1 mod 32 is 31
}

class NameTableTest : public testcontent::ContentTest {
protected:
    void WriteContent(const fs::path& src) override {
        testcontent::WriteSource(src, R"(, {"path": "Configs"})");
        testcontent::Write(src / "Assets/AssetsPackage/Configs/name.json", table);
    }
    // nameCfg is static, so it is emptied here to keep one test's table from reaching the next.
    void TearDown() override {
        NameUtils::nameCfg = nlohmann::json();
        ContentTest::TearDown();
    }
    std::string table = R"({"male_single": ["M"], "female_single": ["F"], "male_double": ["Md", "Me"],
        "female_double": ["Fd", "Fe"], "symbols": ["-"]})";
};

TEST_F(NameTableTest, NamesFollowTheRulesAndTheGender) {
    Initialize();
    NameUtils::SetSeed(7);
    std::set<std::string> male, female;
    // Each gender has eight possible names. 200 draws make it practically certain that all of them
    // turn up, and comparing whole sets also catches any name outside the rules.
    for (int i = 0; i < 200; ++i) {
        male.insert(NameUtils::RandomName(1));
        // Both 0 and 2 draw from the female lists; the male names come from 1.
        female.insert(NameUtils::RandomName(i % 2 ? 0 : 2));
    }
    // Every pattern: single+double, double+double, single+symbol+double.
    const std::set<std::string> maleAll = {"MMd", "MMe", "MdMd", "MdMe", "MeMd", "MeMe", "M-Md", "M-Me"};
    const std::set<std::string> femaleAll = {"FFd", "FFe", "FdFd", "FdFe", "FeFd", "FeFe", "F-Fd", "F-Fe"};
    EXPECT_EQ(male, maleAll);
    EXPECT_EQ(female, femaleAll);
    // A fixed seed gives the same names.
    NameUtils::SetSeed(42);
    std::vector<std::string> a, b;
    for (int i = 0; i < 10; ++i) a.push_back(NameUtils::RandomName(1));
    NameUtils::SetSeed(42);
    for (int i = 0; i < 10; ++i) b.push_back(NameUtils::RandomName(1));
    EXPECT_EQ(a, b);
}

class BrokenNameTableTest : public NameTableTest {
protected:
    void SetUp() override {
        // The table must be replaced before the base SetUp runs, so that the content is written
        // with this text.
        table = R"({"male_single": ["M"], "female_single": [], "male_double": ["Md"], "symbols": ["-"]})";
        NameTableTest::SetUp();
    }
};

TEST_F(BrokenNameTableTest, AMissingOrEmptyListRaises) {
    Initialize();
    NameUtils::SetSeed(1);
    // Every pattern ends in a double name and female_double is absent, so gender 0 raises
    // whichever pattern is drawn. The male lists are complete and still work.
    for (int i = 0; i < 20; ++i) EXPECT_THROW(NameUtils::RandomName(0), std::runtime_error);
    EXPECT_NO_THROW(NameUtils::RandomName(1));
}

}  // namespace
