/*
 * Checks whole-file reading and writing and the preferences store built on files, in a temporary
 * folder and against the captured log. Preferences are changed in memory and reach the disk at the
 * end of a frame or on Save; Reload drops the memory and reads the file again, which stands for a
 * restart. Damaged preference files must be kept under another name, reported once and replaced by
 * usable values. The clean-up of temporary files left by ended processes is tested as well.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/platform/FileUtil.h"
#include "engine/platform/PlayerPrefs.h"
#include "support/EngineFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Adds nothing to the engine fixture; it only gives these tests their own suite name.
class FilesAndPrefsTest : public testsupport::EngineTest {};

TEST_F(FilesAndPrefsTest, WholeFileOperations) {
    std::string p = (temp / "a/b/c.txt").string();
    EXPECT_FALSE(files::ReadText(p).has_value());
    EXPECT_TRUE(log.lines().empty());  // a missing file is not an error
    // Neither a nor a/b exists yet, so the write has to make the folders on the way.
    ASSERT_TRUE(files::WriteText(p, "hello"));
    EXPECT_EQ(files::ReadText(p).value(), "hello");
    // Replaces the text in the same file. The bytes 0 and 255 show that nothing is cut at a zero
    // or converted.
    ASSERT_TRUE(files::WriteBytes(p, files::Bytes{0, 1, 2, 255}));
    EXPECT_EQ(files::ReadBytes(p).value(), (files::Bytes{0, 1, 2, 255}));
    int entries = 0;
    for (auto& e : fs::directory_iterator(temp / "a/b")) (void)e, ++entries;
    EXPECT_EQ(entries, 1);  // no temporary files left behind
    EXPECT_TRUE(files::DeleteFolder((temp / "a").string()));
    EXPECT_FALSE(files::Exists(p));
    EXPECT_TRUE(files::DeleteFile(p));  // deleting what is not there succeeds

    // Writing where a folder cannot be made fails with one error line.
    ASSERT_TRUE(files::WriteText((temp / "blocker").string(), "x"));
    // "blocker" is a file, so it cannot serve as the folder for inside.txt. The error count also
    // proves that the steps before this one logged no error.
    EXPECT_FALSE(files::WriteText((temp / "blocker/inside.txt").string(), "y"));
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_FALSE(files::ReadText(temp.str()).has_value());  // a folder is not a file
    EXPECT_EQ(files::Join("a/", "/b"), "a/b");
}

TEST_F(FilesAndPrefsTest, PreferencesSurviveARestartAndAreSavedAtTheEndOfTheFrame) {
    PlayerPrefs::SetInt("LanguageID", 3);
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::SetString("name", "Ada \xE2\x9C\x93");
    // Setting a value does not touch the disk; the file appears only once the frame below has
    // ended.
    EXPECT_FALSE(fs::exists(PlayerPrefs::FilePath()));
    Frames(1);
    EXPECT_TRUE(fs::exists(PlayerPrefs::FilePath()));
    PlayerPrefs::Reload();  // as after a restart
    EXPECT_EQ(PlayerPrefs::GetInt("LanguageID"), 3);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Ada \xE2\x9C\x93");
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetInt("name", -1), -1);  // wrong type gives the default
    PlayerPrefs::DeleteKey("volume");
    // Writes at once, without a frame. The reload then shows that the deletion reached the file
    // and not just the memory.
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("volume"));
    EXPECT_TRUE(PlayerPrefs::HasKey("LanguageID"));
}

TEST_F(FilesAndPrefsTest, ACorruptPreferencesFileIsSetAsideOnce) {
    ASSERT_TRUE(files::WriteText(PlayerPrefs::FilePath(), "{ not json"));
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("LanguageID", 2), 2);
    EXPECT_EQ(PlayerPrefs::GetString("x", "d"), "d");
    // Two reads follow the bad load, yet there is one error: the report comes from loading, not
    // from each lookup.
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_TRUE(fs::exists(PlayerPrefs::FilePath() + ".corrupt"));
    // With the broken file moved away, a new one can be saved and loaded under the usual name, and
    // the error count stays at 1.
    PlayerPrefs::SetInt("LanguageID", 1);
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("LanguageID"), 1);
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(FilesAndPrefsTest, UnreadablePreferencesKeepNumberedCopiesTheEarliestFirst) {
    // Goes two rounds past the limit so that the last name is used more than once. With a limit of
    // 5 there would be 7 rounds, and rounds 5, 6 and 7 would all end up in ".corrupt.5".
    for (int n = 1; n <= files::ASIDE_COPIES + 2; ++n) {
        ASSERT_TRUE(files::WriteText(PlayerPrefs::FilePath(), "{ broken " + std::to_string(n)));
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("LanguageID", 2), 2);
    }
    EXPECT_EQ(log.errors().size(), size_t(files::ASIDE_COPIES + 2));
    EXPECT_EQ(files::ReadText(PlayerPrefs::FilePath() + ".corrupt"), "{ broken 1");
    // The first copy has no number, so the second is ".corrupt.2". This needs a limit of at least
    // 3; with 2 this name would be the last one and be overwritten.
    EXPECT_EQ(files::ReadText(PlayerPrefs::FilePath() + ".corrupt.2"), "{ broken 2");
    const std::string last = PlayerPrefs::FilePath() + ".corrupt." + std::to_string(files::ASIDE_COPIES);
    // Only the last name is reused, so it holds the newest broken file while the earlier copies
    // stay as they were.
    EXPECT_EQ(files::ReadText(last), "{ broken " + std::to_string(files::ASIDE_COPIES + 2));
    EXPECT_FALSE(fs::exists(PlayerPrefs::FilePath() + ".corrupt." + std::to_string(files::ASIDE_COPIES + 1)));
    EXPECT_TRUE(log.Contains("moved to " + last));
}

TEST_F(FilesAndPrefsTest, StaleTemporaryFilesOfDeadWritersAreRemoved) {
    const std::string own = std::to_string(::getpid());
    // 4194305 is above the kernel's highest process id: no such process runs.
    const std::vector<std::pair<std::string, bool>> files = {
        {"saves/p.json.tmp4194305_0", true},
        {"AssetBundles/a.assetbundle.tmp4194305_12", true},
        {"prefs.json.tmp" + own + "_3", false},  // this process may be writing it
        {"saves/notes.tmp", false},
        {"saves/p.json.tmpx_1", false},
        {"saves/p.json", false}};
    const fs::path data = temp / "data";
    // The local variable does not hide the namespace here: a name before :: is looked up among
    // namespaces and types only.
    for (auto& [name, stale] : files) ASSERT_TRUE(files::WriteText((data / name).string(), "x"));
    ASSERT_TRUE(files::WriteText((temp / "elsewhere/q.json.tmp4194305_1").string(), "x"));
    fs::create_symlink(temp / "elsewhere", data / "linked");
    // The count is 2 for the two entries marked true. Following the link would find the stale name
    // in the other folder and make it 3.
    EXPECT_EQ(files::RemoveStaleTemporaries(data.string()), 2);
    for (auto& [name, stale] : files) EXPECT_EQ(fs::exists(data / name), !stale) << name;
    EXPECT_TRUE(fs::exists(temp / "elsewhere/q.json.tmp4194305_1"));  // links are not followed
}

TEST_F(FilesAndPrefsTest, BadEntriesAreDroppedAndReportedAndTheGoodOnesKept) {
    // Each entry is an object with a type "t" and a value "v". The five bad ones have no type, an
    // unknown type, text for an int, a number above the int limit of 2147483647, and no object at
    // all.
    const std::string file = R"({
        "LanguageID": {"t": "i", "v": 3},
        "volume": {"t": "f", "v": 0.5},
        "name": {"t": "s", "v": "Ada"},
        "noType": {"v": 1},
        "badType": {"t": "q", "v": 1},
        "notAnInt": {"t": "i", "v": "seven"},
        "tooBig": {"t": "i", "v": 99999999999},
        "bare": 12
    })";
    ASSERT_TRUE(files::WriteText(PlayerPrefs::FilePath(), file));
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("LanguageID"), 3);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Ada");
    for (const char* k : {"noType", "badType", "notAnInt", "tooBig", "bare"})
        EXPECT_FALSE(PlayerPrefs::HasKey(k)) << k;
    ASSERT_EQ(log.errors().size(), 1u);
    // Five bad entries share one error line. Their names are in byte order, where capitals come
    // first: "noType" stands before "notAnInt".
    EXPECT_NE(log.errors()[0].find("bad entries, dropped: 'badType', 'bare', 'noType', 'notAnInt', 'tooBig'"),
              std::string::npos)
        << log.errors()[0];
    EXPECT_EQ(files::ReadText(PlayerPrefs::FilePath() + ".corrupt"), file);  // the original is kept aside
    // The cleaned file is written at the end of the frame and reads back without a report.
    Frames(1);
    // If the bad entries had been written back, this load would report them again and the error
    // count would rise to 2.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("LanguageID"), 3);
    EXPECT_FALSE(PlayerPrefs::HasKey("bare"));
    EXPECT_EQ(log.errors().size(), 1u);
}

}  // namespace
