/*
 * Checks how GameLaunch loads the language table from XML and picks a text for an id. The system
 * language decides the default column at load time, and the "LanguageID" preference, read at
 * lookup, can choose another. The table, the preferences and the system language are shared by the
 * whole process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include "engine/platform/PlayerPrefs.h"
#include "launch/GameLaunch.h"
#include "support/EngineFixture.h"
#include "ui/ArabicUtilities.h"

using client::GameLaunch;

namespace {
// The second row has another tag name, no language_2 and a nested row; the third repeats the first
// id; the last holds Arabic letters for the shaping test.
const char* kTable = R"(<?xml version="1.0" encoding="utf-8"?>
<languages>
  <text id="10001" language_1="zh-1" language_2="en-1" language_3="tw-1"/>
  <whatever id="10002" language_1="zh-2" language_3="tw-2"><nested id="99999" language_1="x"/></whatever>
  <text id="10001" language_1="zh-dup" language_2="en-dup" language_3="tw-dup"/>
  <text id="10003" language_1="&#x0633;&#x0644;&#x0627;&#x0645;" language_2="&#x0645;&#x064A; 12" language_3="x"/>
</languages>)";
}  // namespace

class LanguageTableTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PlayerPrefs::Reload();
        GameLaunch::ClearLanguageCfg();
    }
    // Puts the system language back to English, since the tests change it for the whole process.
    void TearDown() override {
        engine::Application::SetSystemLanguage(engine::SystemLanguage::English);
        GameLaunch::ClearLanguageCfg();
        EngineTest::TearDown();
    }
    // Sets the language before loading, because the default is expected to follow it. A failed
    // ASSERT here leaves only this helper, not the calling test.
    void Load(engine::SystemLanguage lang) {
        engine::Application::SetSystemLanguage(lang);
        ASSERT_TRUE(GameLaunch::InitLanguageCfg(kTable));
    }
};

TEST_F(LanguageTableTest, DefaultLanguageFromTheSystem) {
    struct Case {
        engine::SystemLanguage lang;
        int id;
        const char* text;
    } cases[] = {{engine::SystemLanguage::ChineseTraditional, 3, "tw-1"},
                 {engine::SystemLanguage::ChineseSimplified, 1, "zh-1"},
                 {engine::SystemLanguage::Chinese, 1, "zh-1"},
                 {engine::SystemLanguage::English, 2, "en-1"},
                 {engine::SystemLanguage::Japanese, 2, "en-1"}};
    // The table is cleared before each load so that no case sees the rows or default of the one
    // before. Japanese has no column of its own and falls back to English.
    for (const auto& c : cases) {
        GameLaunch::ClearLanguageCfg();
        Load(c.lang);
        EXPECT_EQ(GameLaunch::defaultLanguageId(), c.id);
        EXPECT_EQ(GameLaunch::GetLanguage("10001", true), c.text);
    }
}

TEST_F(LanguageTableTest, StoredChoiceFillerMissingAttributesAndDuplicates) {
    // With Traditional Chinese as the default, "tw-1" shows a fallback, as it differs from the
    // "en-1" and "zh-1" columns.
    Load(engine::SystemLanguage::ChineseTraditional);
    struct Case {
        int stored;
        const char* id;
        const char* text;
    } cases[] = {
        {7, "10001", "tw-1"},                       // 6 or more: the system default
        {6, "10001", "tw-1"},  {0, "10001", "id"},  // the filler
        {1, "10001", "zh-1"},                       // the first row of a repeated id wins
        {2, "10002", "0"},                          // missing attribute reads "0"
        {3, "10002", "tw-2"},  {2, "99999", ""},    // only direct children of the root are read
        {2, "12345", ""},                           // unknown id
        {5, "10001", "tw-1"},                       // no table column: the default language's text
        {-1, "10001", "tw-1"},
    };
    for (const auto& c : cases) {
        engine::PlayerPrefs::SetInt("LanguageID", c.stored);
        EXPECT_EQ(GameLaunch::GetLanguage(c.id, true), c.text) << c.stored << " " << c.id;
    }
    // Both rows of the repeated id are kept in one list, four entries each: the filler and three
    // texts. Index 5 is thus the second row's language_1, yet a stored 5 above must still give the
    // default text and not "zh-dup".
    EXPECT_EQ(GameLaunch::languageDic().at("10001").size(), 8u);
    EXPECT_EQ(GameLaunch::languageDic().at("10001")[5], "zh-dup");
}

TEST_F(LanguageTableTest, PersianIdShapesOnlyWhenAsked) {
    Load(engine::SystemLanguage::English);
    // Id 4 has no column in the table, so the text comes from the English default, language_2 of
    // row 10003.
    engine::PlayerPrefs::SetInt("LanguageID", 4);
    std::string raw = "\xD9\x85\xD9\x8A 12";  // meem, Arabic yeh, "12"
    EXPECT_EQ(GameLaunch::GetLanguage("10003", false), raw);
    EXPECT_EQ(GameLaunch::GetLanguage("10003", true), client::ArabicUtilities::GetPersianText(raw));
    // Without this the check above would also pass if shaping left the text unchanged.
    EXPECT_NE(GameLaunch::GetLanguage("10003", true), raw);
}

TEST_F(LanguageTableTest, BeforeLoadingAndBrokenTables) {
    EXPECT_EQ(GameLaunch::GetLanguage("10001", true), "");
    EXPECT_FALSE(GameLaunch::InitLanguageCfg("not xml <"));
    EXPECT_FALSE(GameLaunch::InitLanguageCfg(""));
    // One error is logged for each failed load; the lookup before loading logs none.
    EXPECT_EQ(log.errors().size(), 2u);
    EXPECT_EQ(GameLaunch::GetLanguage("10001", true), "");
}
