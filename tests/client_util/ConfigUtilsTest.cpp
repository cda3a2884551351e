// XML tables from packed content and JSON saves in a real data folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "client_assets/ContentFixture.h"
#include "engine/core/Time.h"
#include "engine/platform/FileUtil.h"
#include "framework/DesCipher.h"
#include "util/ConfigUtils.h"

namespace {

namespace fs = std::filesystem;
using client::ConfigUtils;
using client::XElement;

const char* kDesKey = "Save-Key-For-Tests1";
const char* kDesIv = "AQIDBAUGBwg=";

// Builds a package from XML sources for the table tests, which then read it through the asset
// manager as the client would.
class ConfigTablesTest : public testcontent::ContentTest {
protected:
    void WriteContent(const fs::path& src) override {
        // The fragment starts with a comma because it continues a JSON list; it adds the Configs
        // folder to what is packed.
        testcontent::WriteSource(src, R"(, {"path": "Configs"})");
        auto configs = src / "Assets/AssetsPackage/Configs";
        testcontent::Write(configs / "shop/items.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<items>
  <!-- rows keep their values in attributes -->
  <item id="1" name="Screen" price="100"/>
  <item id="2" name="Battery"/>
  <group id="3"><item id="4"/></group>
</items>)");
        // The inner item is not closed, so this file can be packed and loaded but does not parse
        // as XML.
        testcontent::Write(configs / "broken.xml", "<items><item id=\"1\"></items>");
    }
    // Table reads do not load packages themselves, so this has to run before them. The log is
    // cleared last, so that a test sees only the lines of its own calls.
    void LoadTables() {
        Initialize();
        ASSERT_TRUE(mgr()->LoadAsset("Configs/shop/items.xml"));  // caches the whole package
        log.Clear();
    }
};

TEST_F(ConfigTablesTest, DottedNamesReadTheRowsOfTheirTableInDocumentOrder) {
    LoadTables();
    // Dots in the name stand for folders: "shop.items" is read from Configs/shop/items.xml.
    auto rows = ConfigUtils::LoadXml("shop.items");
    ASSERT_TRUE(rows);
    // Three rows: the XML comment is skipped, and the item with id 4 belongs to its group, not to
    // the table.
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ(ConfigUtils::GetElementName(&(*rows)[0]), "item");
    EXPECT_EQ(ConfigUtils::GetValue((*rows)[0], "name"), "Screen");
    // A missing attribute reads as "0", not as an empty text, so a caller cannot tell it from a
    // price of 0.
    EXPECT_EQ(ConfigUtils::GetValue((*rows)[1], "price"), "0");  // missing attribute
    EXPECT_EQ(ConfigUtils::GetElementName(&(*rows)[2]), "group");
    auto nested = ConfigUtils::GetElementList((*rows)[2]);
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(ConfigUtils::GetValue(nested[0], "id"), "4");
    EXPECT_EQ(ConfigUtils::GetElementName(nullptr), "unknown");

    std::vector<std::string> ids;
    // The callback form visits the same top-level rows, so id 4 does not turn up in the list.
    EXPECT_TRUE(ConfigUtils::LoadXmlEx(
        "shop.items", [&](const XElement& e) { ids.push_back(ConfigUtils::GetValue(e, "id")); }));
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(ConfigTablesTest, MissingNotPreloadedAndBrokenTables) {
    // Initialize alone loads the asset map but not the package, which is the state the first error
    // is about.
    Initialize();
    log.Clear();
    // Mapped but its package not loaded yet.
    EXPECT_FALSE(ConfigUtils::LoadXml("shop.items"));
    EXPECT_EQ(log.Count("Load xml config failed : Configs/shop/items.xml, You should preload xmlconfig "
                        "assetbundle first!!!"),
              1);
    ASSERT_TRUE(mgr()->LoadAsset("Configs/shop/items.xml"));
    log.Clear();
    EXPECT_FALSE(ConfigUtils::LoadXml("shop.missing"));
    // The callback must not run for a table that is not there. Both forms log the failed mapping,
    // hence the count of 2.
    EXPECT_FALSE(ConfigUtils::LoadXmlEx("shop.missing", [](const XElement&) { FAIL(); }));
    EXPECT_EQ(log.Count("MapAssetPath failed : Configs/shop/missing.xml"), 2);
    log.Clear();
    auto broken = ConfigUtils::LoadXml("broken");
    // A table that is found but does not parse gives an empty list, whereas one that cannot be
    // loaded gives no value at all. Callers that test only for a value will go on with no rows.
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->empty());
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_TRUE(log.Contains("Parse xml failed : "));
}

TEST(ConfigTextTest, FormatListGivesTheRootsChildrenAndSurvivesBadText) {
    testsupport::LogCapture log;
    auto rows = ConfigUtils::FormatList("<r><a k=\"1\">text</a>text<b/><!-- c --></r>");
    // Only child elements become rows; the loose text and the comment between them are dropped.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name(), "a");
    EXPECT_EQ(rows[0].value(), "text");
    EXPECT_EQ(rows[1].name(), "b");
    for (const char* bad : {"", "no xml", "<r><a></r>"}) {
        log.Clear();
        EXPECT_TRUE(ConfigUtils::FormatList(bad).empty()) << bad;
        // One error a text, the empty one included, and an empty list instead of an exception.
        EXPECT_EQ(log.errors().size(), 1u) << bad;
    }
}

// Gives each test a data folder of its own under the temporary folder, and a DES key with its IV.
class SavesTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the paths below are built on its temp folder.
        EngineTest::SetUp();
        data = temp / "data";
        engine::Application::SetPersistentDataPath(data.string());
        ConfigUtils::DES_KEY = kDesKey;
        ConfigUtils::DES_IV = kDesIv;
    }
    void TearDown() override {
        // Key and IV are static and would otherwise stay set for tests that expect none.
        ConfigUtils::DES_KEY.clear();
        ConfigUtils::DES_IV.clear();
        EngineTest::TearDown();
    }
    std::string Read(const std::string& name) {
        return engine::files::ReadText((data / name).string()).value_or("<none>");
    }
    fs::path data;
};

TEST_F(SavesTest, PlainAndEncipheredSavesRoundTrip) {
    // Characters outside ASCII show that the text is kept byte for byte, through the cipher too.
    const std::string json = R"({"player":"Zoë 修理","coins":12,"done":["chip"]})";
    ASSERT_TRUE(ConfigUtils::SaveJsonFile("saves/plain.json", json, false));
    EXPECT_EQ(Read("saves/plain.json"), json);
    EXPECT_EQ(ConfigUtils::LoadJsonFile("saves/plain.json", false), json);
    // A plain save stays readable with the cipher flag.
    EXPECT_EQ(ConfigUtils::LoadJsonFile("saves/plain.json", true), json);

    ASSERT_TRUE(ConfigUtils::SaveJsonFile("saves/deep/sealed.json", json, true));
    std::string stored = Read("saves/deep/sealed.json");
    EXPECT_EQ(stored.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    // Compares with the cipher called directly, which fixes the stored format: a change to it
    // would make existing saves unreadable. The IV is passed here as raw bytes, whereas DES_IV
    // takes it as text.
    EXPECT_EQ(stored, framework::DesCipher::Encrypt(json, kDesKey, {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(ConfigUtils::LoadJsonFile("saves/deep/sealed.json", true), json);
    EXPECT_EQ(ConfigUtils::LoadJsonFile("saves/deep/sealed.json", false),
              stored);  // as stored, not set aside
    // A save that was never written is an ordinary case: no value, and no line in the log.
    EXPECT_FALSE(ConfigUtils::LoadJsonFile("saves/never.json", true));
    EXPECT_FALSE(ConfigUtils::LoadJsonFile("saves/never.json", false));
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(SavesTest, SavesThatDoNotDecipherAreReportedAndKeptAside) {
    ASSERT_TRUE(ConfigUtils::SaveJsonFile("saves/a.json", R"({"level":3})", true));
    std::string sealed = Read("saves/a.json");
    ConfigUtils::DES_KEY = "Another-Build-Key00";  // a build with another key
    EXPECT_FALSE(ConfigUtils::LoadJsonFile("saves/a.json", true));
    EXPECT_EQ(log.Count("Save file saves/a.json does not decipher with this build's DES key; kept as "
                        "saves/a.json.corrupt"),
              1);
    EXPECT_FALSE(fs::exists(data / "saves/a.json"));
    // The set-aside copy holds the same bytes as before, so the right key can still open it later.
    EXPECT_EQ(Read("saves/a.json.corrupt"), sealed);
    // A new save does not replace the one kept aside.
    ASSERT_TRUE(ConfigUtils::SaveJsonFile("saves/a.json", R"({"level":1})", true));
    EXPECT_EQ(Read("saves/a.json.corrupt"), sealed);
}

TEST_F(SavesTest, AnotherKeysRunThenTheRightKeysRunKeepsTheProgress) {
    ASSERT_TRUE(ConfigUtils::SaveJsonFile("saves/p.json", R"({"level":7})", true));
    std::string progress = Read("saves/p.json");
    // Runs of builds with other keys: each finds a save it cannot read and starts afresh.
    std::vector<std::string> others;
    // With a cap of N copies, run 0 sets the progress aside as .corrupt and run 1 sets others[0]
    // aside as .corrupt.2. Run N - 1 fills .corrupt.N, and the two runs after it replace that last
    // copy. That is why there are N + 2 runs, and why the last copy holds others[N], the second to
    // last save written.
    for (int run = 0; run < engine::files::ASIDE_COPIES + 2; ++run) {
        // The first letter goes up by two (A, C, E), because B and C differ only in the bit that
        // DES ignores and would act as the same key.
        ConfigUtils::DES_KEY =
            std::string(1, char('A' + 2 * run)) + "-Other-Build-Key0";  // DES ignores bit 0
        EXPECT_FALSE(ConfigUtils::LoadJsonFile("saves/p.json", true)) << run;
        ASSERT_TRUE(
            ConfigUtils::SaveJsonFile("saves/p.json", "{\"other\":" + std::to_string(run) + "}", true));
        others.push_back(Read("saves/p.json"));
    }
    // The earliest copies stay, the newest one is replaced: never more than the cap.
    EXPECT_EQ(Read("saves/p.json.corrupt"), progress);
    EXPECT_EQ(Read("saves/p.json.corrupt.2"), others[0]);
    EXPECT_EQ(Read("saves/p.json.corrupt." + std::to_string(engine::files::ASIDE_COPIES)),
              others[others.size() - 2]);
    EXPECT_FALSE(
        fs::exists(data / ("saves/p.json.corrupt." + std::to_string(engine::files::ASIDE_COPIES + 1))));
    // The right key again: the progress comes back, the other build's save is kept instead.
    ConfigUtils::DES_KEY = kDesKey;
    log.Clear();
    // The save in place was written with the last of the other keys, so loading turns to the
    // copies set aside and finds the one this key opens. The two files change places: the progress
    // returns to p.json and the other save takes over the .corrupt name.
    EXPECT_EQ(ConfigUtils::LoadJsonFile("saves/p.json", true), R"({"level":7})");
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{"Save file saves/p.json does not decipher with this build's DES "
                                       "key; kept as saves/p.json.corrupt, and the earlier save that "
                                       "does is restored"});
    EXPECT_EQ(Read("saves/p.json.corrupt"), others.back());
    // A second load finds a readable save, so nothing is swapped again.
    EXPECT_EQ(ConfigUtils::LoadJsonFile("saves/p.json", true), R"({"level":7})");  // stays in place
}

TEST_F(SavesTest, WhatWasSavedReadsBackEvenWhenItIsNotJson) {
    // Plain and enciphered texts that are no JSON, "" among them: returned, never set aside.
    for (const std::string text : {"", "not json", "{\"level\": 3,", "12345678901234567890123456789012"}) {
        // The 32 digits are the hard case. They are all base64 characters and would decode to 24
        // bytes, three whole DES blocks, so a plain save can look like an enciphered one and must
        // still come back unchanged.
        for (bool sealed : {false, true}) {
            ASSERT_TRUE(ConfigUtils::SaveJsonFile("saves/t.json", text, sealed));
            EXPECT_EQ(ConfigUtils::LoadJsonFile("saves/t.json", true), text) << text << sealed;
            // An enciphered save read without the flag gives its stored form, so only plain ones
            // can be compared with the text.
            if (!sealed) {
                EXPECT_EQ(ConfigUtils::LoadJsonFile("saves/t.json", false), text) << text;
            }
        }
    }
    EXPECT_FALSE(fs::exists(data / "saves/t.json.corrupt"));
    EXPECT_TRUE(log.errors().empty());
    // Bytes that are no UTF-8 text cannot be enciphered (a wrong key is told by them).
    EXPECT_FALSE(ConfigUtils::SaveJsonFile("saves/t.json", "\xFF\xFE{}", true));
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{"Save file saves/t.json not written: an enciphered save must be "
                                       "UTF-8 text"});
    EXPECT_TRUE(
        ConfigUtils::SaveJsonFile("saves/t.json", "\xFF\xFE{}", false));  // plain saves hold any bytes
}

TEST_F(SavesTest, LinksAndTheClientsOwnFilesAreRefused) {
    // A key file in the built-in folder and a file outside the data folder, both reachable by links.
    fs::create_directories(temp / "builtin");
    fs::create_directories(temp / "outside");
    ASSERT_TRUE(engine::files::WriteText((temp / "builtin/keys.json").string(), R"({"DES_KEY": "secret"})"));
    // Real contents are put in place for the client's own files, so that the checks at the end can
    // tell whether a refused save changed them.
    ASSERT_TRUE(engine::files::WriteText((data / "AssetBundles/res_version.bytes").string(), "1.0.0"));
    ASSERT_TRUE(engine::files::WriteText((data / "prefs.json").string(), "{}"));
    fs::create_directories(data / "saves");
    fs::create_symlink(temp / "builtin/keys.json", data / "saves/keys.json");
    fs::create_symlink(temp / "outside", data / "linked");
    fs::create_symlink(temp / "outside", data / "saves/deep");
    fs::create_symlink(data / "prefs.json", data / "saves/prefs.json");
    struct Case {
        std::string name;
        const char* why;
    };
    // The reason depends on the name and on the links along its path, and the file need not exist:
    // there is no staging folder or journal here. The lower-case spelling is refused too, since it
    // is the same folder on a file system that ignores case.
    const Case cases[] = {
        {"saves/keys.json", "is a symbolic link"},         // a link to a file outside
        {"saves/prefs.json", "is a symbolic link"},        // a link to a file inside
        {"linked/a.json", "is a symbolic link"},           // a linked folder
        {"saves/deep/more/a.json", "is a symbolic link"},  // a linked folder further up
        {"AssetBundles/res_version.bytes", "belongs to the client"},
        {"AssetBundles.staging/lua.assetbundle", "belongs to the client"},
        {"AssetBundles.journal", "belongs to the client"},
        {"assetbundles/res_version.bytes", "belongs to the client"},
        {"prefs.json", "belongs to the client"},
        {"./prefs.json", "must stay inside the data folder"},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_FALSE(ConfigUtils::LoadJsonFile(c.name, false)) << c.name;
        EXPECT_FALSE(ConfigUtils::SaveJsonFile(c.name, "9.9.9", false)) << c.name;
        // One error for the load and one for the save. The reason is read from the first, which is
        // the load's.
        ASSERT_EQ(log.errors().size(), 2u) << c.name;
        EXPECT_NE(log.errors()[0].find(c.why), std::string::npos) << log.errors()[0];
    }
    EXPECT_EQ(engine::files::ReadText((temp / "builtin/keys.json").string()), R"({"DES_KEY": "secret"})");
    EXPECT_EQ(Read("AssetBundles/res_version.bytes"), "1.0.0");
    EXPECT_EQ(Read("prefs.json"), "{}");
    // Neither linked folder let a save through to its target.
    EXPECT_TRUE(fs::is_empty(temp / "outside"));
    EXPECT_TRUE(fs::is_symlink(data / "saves/keys.json"));  // not replaced either
}

TEST_F(SavesTest, AKeyWithoutItsIvIsReportedInOneLine) {
    // Without a key in memory, LoadDesKeys has to take one from the environment or from the key
    // file.
    ConfigUtils::DES_KEY.clear();
    ConfigUtils::DES_IV.clear();
    engine::Application::SetBuiltinPath((temp / "builtin").string());
    ASSERT_TRUE(engine::files::WriteText(
        (temp / "builtin/keys.json").string(),
        std::string(R"({"DES_KEY": ")") + kDesKey + R"(", "DES_IV": ")" + kDesIv + "\"}"));
    ::setenv("VORNIX_DES_KEY", "Env-Key-Without-Iv1", 1);
    ::unsetenv("VORNIX_DES_IV");
    // The variable is removed right after this call and before any check, so that it does not
    // reach the tests that follow.
    bool loaded = ConfigUtils::LoadDesKeys();
    ::unsetenv("VORNIX_DES_KEY");
    EXPECT_TRUE(loaded);
    // Half a pair is not mixed with the file: the lone key from the environment is passed over,
    // and both values come from the key file.
    EXPECT_EQ(ConfigUtils::DES_KEY, kDesKey);  // the key file's
    // Counts all lines and not just errors, so the message must appear once and nothing else may
    // be logged.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text.rfind("VORNIX_DES_KEY is set without VORNIX_DES_IV: both are needed", 0),
              0u)
        << log.lines()[0].text;
}

TEST_F(SavesTest, AnInterruptedOrFailedWriteLeavesTheOldSave) {
    ASSERT_TRUE(ConfigUtils::SaveJsonFile("saves/p.json", R"({"v":1})", true));
    // What a crash between writing the temporary file and the rename leaves behind.
    ASSERT_TRUE(engine::files::WriteText((data / "saves/p.json.tmp999_0").string(), "{\"v\":"));
    // The leftover temporary file has a name of its own, so a load does not see it.
    EXPECT_EQ(ConfigUtils::LoadJsonFile("saves/p.json", true), R"({"v":1})");
    // A folder that cannot be written: the save fails with one line, the old one stays.
    fs::permissions(data / "saves", fs::perms::owner_read | fs::perms::owner_exec);
    if (::access((data / "saves").c_str(), W_OK) == 0) {  // rights to any folder (root): nothing fails
        // The rights are given back on this way out too, or the temporary folder could not be
        // cleaned up.
        fs::permissions(data / "saves", fs::perms::owner_all);
        return;
    }
    log.Clear();
    // A check that goes on after a failure is needed here: an ASSERT would leave the test before
    // the rights are restored.
    EXPECT_FALSE(ConfigUtils::SaveJsonFile("saves/p.json", R"({"v":2})", true));
    EXPECT_EQ(log.errors().size(), 1u);
    fs::permissions(data / "saves", fs::perms::owner_all);
    EXPECT_EQ(ConfigUtils::LoadJsonFile("saves/p.json", true), R"({"v":1})");
}

TEST_F(SavesTest, ResetDeletesTheSavesFolderAndNothingElse) {
    ASSERT_TRUE(ConfigUtils::SaveJsonFile("saves/a.json", "{}", true));
    ASSERT_TRUE(ConfigUtils::SaveJsonFile("saves/sub/b.json", "[]", false));
    // Saved outside the saves folder, so a reset must leave it alone.
    ASSERT_TRUE(ConfigUtils::SaveJsonFile("options.json", "{}", false));
    ASSERT_TRUE(engine::files::WriteText((data / "AssetBundles/res_version.bytes").string(), "1.0.0"));
    EXPECT_TRUE(ConfigUtils::ResetSaves());
    EXPECT_FALSE(ConfigUtils::LoadJsonFile("saves/a.json", true));
    EXPECT_FALSE(ConfigUtils::LoadJsonFile("saves/sub/b.json", false));
    EXPECT_FALSE(fs::exists(data / "saves"));
    EXPECT_EQ(ConfigUtils::LoadJsonFile("options.json", false), "{}");
    EXPECT_TRUE(fs::exists(data / "AssetBundles/res_version.bytes"));
    // A second reset finds no folder and still reports success, so callers need not check first.
    EXPECT_TRUE(ConfigUtils::ResetSaves());  // nothing to delete
}

TEST_F(SavesTest, NamesThatLeaveTheDataFolderAreRefused) {
    // Besides names that climb out or are absolute, the list has a backslash, an empty name, a
    // folder without a file name and an embedded NUL. The last is built with its length so that
    // the NUL stays in it.
    const std::string names[] = {
        "../outside.json", "saves/../../outside.json", "/tmp/abs.json", "saves\\a.json", "",
        "saves/",          std::string("a\0b", 3)};
    for (const std::string& name : names) {
        log.Clear();
        EXPECT_FALSE(ConfigUtils::SaveJsonFile(name, "{}", false)) << name;
        EXPECT_FALSE(ConfigUtils::LoadJsonFile(name, false)) << name;
        EXPECT_EQ(log.errors().size(), 2u) << name;
    }
    EXPECT_FALSE(fs::exists(temp / "outside.json"));
}

TEST_F(SavesTest, WithoutAKeyEncipheredSavesAreNotWrittenInTheClear) {
    ConfigUtils::DES_KEY.clear();
    ConfigUtils::DES_IV.clear();
    // With key and IV cleared, a save may still look for a key file, so the built-in path points
    // to a folder without one.
    engine::Application::SetBuiltinPath((temp / "builtin").string());  // no key file there
    EXPECT_FALSE(ConfigUtils::SaveJsonFile("saves/a.json", R"({"secret":1})", true));
    // The save fails as a whole: no file appears, neither in plain text nor empty.
    EXPECT_FALSE(fs::exists(data / "saves/a.json"));
    EXPECT_TRUE(log.Contains("No DES key and IV"));
    // A key file supplies them.
    ASSERT_TRUE(engine::files::WriteText(
        (temp / "keys.json").string(),
        std::string(R"({"DES_KEY": ")") + kDesKey + R"(", "DES_IV": ")" + kDesIv + "\"}"));
    // Given a path, the function reads that file instead of the one in the built-in folder.
    EXPECT_TRUE(ConfigUtils::LoadDesKeys((temp / "keys.json").string()));
    EXPECT_EQ(ConfigUtils::DES_KEY, kDesKey);
    // Neither value is usable: the IV's four base64 characters make three bytes, while DES works
    // with an IV of eight.
    ASSERT_TRUE(
        engine::files::WriteText((temp / "bad.json").string(), R"({"DES_KEY": "short", "DES_IV": "AQID"})"));
    log.Clear();
    EXPECT_FALSE(ConfigUtils::LoadDesKeys((temp / "bad.json").string()));
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_FALSE(log.Contains("short"));  // never what the file holds
}

}  // namespace
