/*
 * Pins down how version texts are compared, how sizes are shown and how the package size list and
 * package names are checked. Bad input does not throw in these tests: it gives a harmless result
 * such as false or a size of 0, and the log records what was wrong. The tests that count log lines
 * therefore use a fixture with a captured log and clear it between steps.
 */
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "update/BuildUtils.h"

using client::BuildUtils;

class BuildUtilsTest : public testsupport::EngineTest {};

// The first three parts are compared as numbers, so 1.0.10 is newer than 1.0.9. A fourth part is
// ignored, even one that is no number, and white space around parts is dropped. A text with fewer
// than three parts, such as "1.2", counts as not newer and is no error.
TEST_F(BuildUtilsTest, CheckIsNewVersionTable) {
    struct Case {
        const char* source;
        const char* target;
        bool newer;
    } cases[] = {
        {"1.2.3", "1.2.4", true},       {"1.2.3", "1.3.0", true},        {"2.0.0", "1.9.9", false},
        {"1.2.3", "1.2.3", false},      {"1.2", "1.3.0", false},         {"1.2.3", "1.3", false},
        {"1.2.3.9", "1.2.4", true},     {"1.2.3", "1.2.3.9", false},     {"1.0.9", "1.0.10", true},
        {"1.0.0\n", "1.0.1\r\n", true}, {" 1 . 0 . 3 ", "1.0.2", false}, {"", "", false},
        {"0.9.9", "1.0.0", true},       {"1.10.0", "1.9.99", false},     {"1.0.0", "1.0.1.b", true},
        {"1.0.1.b", "1.0.1", false},    {"1.0.1.b", "1.0.2.a", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildUtils::CheckIsNewVersion(c.source, c.target), c.newer)
            << c.source << " -> " << c.target;
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(BuildUtilsTest, UnparseableVersionLogsAndCountsAsNotNewer) {
    EXPECT_FALSE(BuildUtils::CheckIsNewVersion("1.2.3", "1.2.x"));
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0].rfind("parse version error. clientversion: 1.2.3 serverversion: 1.2.x\n ", 0),
              0u)
        << log.errors()[0];
    log.Clear();
    // The bad text is tried on both sides, one error a call: 4 texts * 2 = 8 errors. The long
    // number is too big for 32 bits.
    for (const char* bad : {"1..2", "a.b.c", "1.2.99999999999", "1.2.3-beta"}) {
        EXPECT_FALSE(BuildUtils::CheckIsNewVersion("1.0.0", bad)) << bad;
        EXPECT_FALSE(BuildUtils::CheckIsNewVersion(bad, "9.9.9")) << bad;
    }
    EXPECT_EQ(log.errors().size(), 8u);
}

// Megabytes start at 1024 and there is no larger unit. 1280 / 1024 is exactly 1.25 and must round
// up to 1.3, whereas 1075 / 1024 = 1.0498 gives 1.0.
TEST(KBSizeToString, Table) {
    struct Case {
        int kb;
        const char* text;
    } cases[] = {{0, "0K"},      {1, "1K"},      {1023, "1023K"}, {1024, "1.0M"},       {1536, "1.5M"},
                 {2048, "2.0M"}, {1280, "1.3M"}, {1075, "1.0M"},  {5242880, "5120.0M"}, {-5, "-5K"}};
    for (const auto& c : cases) EXPECT_EQ(BuildUtils::KBSizeToString(c.kb), c.text) << c.kb;
}

TEST_F(BuildUtilsTest, SizeFileLinesAndTheirErrors) {
    auto sizes = BuildUtils::ParseAssetBundlesSize(
        "\r\n  a.assetbundle,12\r\n\r\nbroken line\nb.assetbundle,x1\nc.assetbundle, 7 ,extra\n"
        "../evil.assetbundle,3\na.assetbundle,99\nui/prefabs.assetbundle,-0\n \n");
    // Kept are a, b, c and ui/prefabs. A size that does not parse keeps its package with 0, fields
    // after the second are ignored, and the first of two entries for a package wins, so a stays
    // 12.
    EXPECT_EQ(sizes.size(), 4u);
    EXPECT_EQ(sizes.at("a.assetbundle"), 12);  // leading white space of the whole text is trimmed
    EXPECT_EQ(sizes.at("b.assetbundle"), 0);
    EXPECT_EQ(sizes.at("c.assetbundle"), 7);
    EXPECT_EQ(sizes.at("ui/prefabs.assetbundle"), 0);
    EXPECT_EQ(log.Count("line empty!"), 1);
    EXPECT_EQ(log.Count("line split err : broken line"), 1);
    EXPECT_EQ(log.Count("size TryParse err : b.assetbundle,x1"), 1);
    EXPECT_EQ(log.Count("Refused package name in the size file : ../evil.assetbundle,3"), 1);
    EXPECT_EQ(log.Count("size file lists a package twice : a.assetbundle,99"), 1);
    log.Clear();
    EXPECT_TRUE(BuildUtils::ParseAssetBundlesSize("  \n ").empty());
    EXPECT_EQ(log.Count("line empty!"), 1);
}

TEST(PackageNames, OnlyNamesInsideTheFolderAreSafe) {
    for (const char* ok : {"lua.assetbundle", "ui/prefabs.assetbundle", "a..b.assetbundle", "Test"})
        EXPECT_TRUE(BuildUtils::IsSafePackageName(ok)) << ok;
    for (const char* bad : {"", "/etc/passwd", "..", "../x", "a/../../x", "a\\b", "a//b", "./a", "a/", "a/."})
        EXPECT_FALSE(BuildUtils::IsSafePackageName(bad)) << bad;
    // Built with an explicit length, because a string made from the bare literal would end at the
    // NUL and lose what is tested.
    EXPECT_FALSE(BuildUtils::IsSafePackageName(std::string("a\0b", 3)));
}

// Unlike the comparison, this check stays silent when a text is refused, as the empty log at the
// end shows.
TEST_F(BuildUtilsTest, VersionTextsThatCanBeRecorded) {
    for (const char* v : {"1.0.1", "1.0.1\n", " 2 . 10 . 3 ", "1.2.3.4", "1.0.1.b", "1.0.1.rc-2"})
        EXPECT_TRUE(BuildUtils::IsVersionText(v)) << v;
    for (const char* v : {"", "1.0", "1.0.x", "1..0", "<html>", "1.0.1; rm -rf /"})
        EXPECT_FALSE(BuildUtils::IsVersionText(v)) << v;
    EXPECT_FALSE(BuildUtils::IsVersionText(std::string(300, '1') + ".0.0"));
    EXPECT_TRUE(log.errors().empty());
}
