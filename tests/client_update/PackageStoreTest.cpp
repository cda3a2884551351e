/*
 * Runs the package store against a real temporary folder, from downloaded bytes to installed
 * files. Stage checks bytes against their hash and puts them in a staging folder; Commit then
 * moves the staged set into the installed folder along with the manifest, the version file and the
 * signatures. The store works through what it is handed while the test waits for it to become
 * idle, and only then are results and files read. A journal lists the moves of a commit, so
 * FinishInterruptedCommit can complete them at the next boot.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "assets/CryptorUtils.h"
#include "engine/platform/FileUtil.h"
#include "support/EngineFixture.h"
#include "update/PackageStore.h"

using client::PackageStore;
namespace fs = std::filesystem;

namespace {

class PackageStoreTest : public testsupport::EngineTest {
protected:
    std::string data() const { return (temp / "data").string(); }
    static PackageStore::Bytes Bytes(const std::string& s) { return {s.begin(), s.end()}; }
    static std::string Hash(const std::string& s) { return client::CryptorUtils::Sha256Hex(Bytes(s)); }
    std::string Read(const std::string& path) const {
        // The marker tells a missing file apart from an empty one, and makes a failed comparison
        // readable.
        return engine::files::ReadText(path).value_or("<missing>");
    }
    std::string Installed(const std::string& name) const {
        return Read(PackageStore::InstalledFolder(data()) + "/" + name);
    }
    // Waits (in wall-clock time) until the store has done what it was handed.
    static bool Idle(const PackageStore& store) {
        // The deadline turns a store that gets stuck into a failed test instead of a hang; the
        // steady clock keeps it unaffected by changes to the system time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!store.idle())
            if (std::chrono::steady_clock::now() > until)
                return false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
};

TEST_F(PackageStoreTest, StagesOnlyPackagesThatMatchTheirHash) {
    struct Case {
        const char* name;
        std::string bytes, hash;
        const char* error;  // the start of the error, "" when staged
    } cases[] = {
        {"a.assetbundle", "alpha", Hash("alpha"), ""},
        {"sub/b.assetbundle", "beta", Hash("beta"), ""},
        {"c.assetbundle", "gamma", Hash("other"), "SHA-256 "},
        {"d.assetbundle", "delta", "", "the server manifest gives no SHA-256"},
        {"../e.assetbundle", "eps", Hash("eps"), "refused package name"},
    };
    PackageStore store(data());
    for (auto& c : cases)
        store.Stage({.name = c.name,
                     .requestedPath = c.name,
                     .url = {},
                     .expectedHash = c.hash,
                     .bytes = Bytes(c.bytes)});
    ASSERT_TRUE(Idle(store));
    auto results = store.TakeResults();
    ASSERT_EQ(results.size(), std::size(cases));
    // Results are matched to the cases by index, so they must come back in the order in which the
    // packages were staged, refused ones included.
    for (size_t i = 0; i < results.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(results[i].name, c.name);
        EXPECT_EQ(results[i].error.rfind(c.error, 0), 0u) << results[i].error;
        // An empty expected error stands for success, so the left side is true for the first two
        // cases and IsStaged must agree.
        EXPECT_EQ(*c.error == 0, store.IsStaged(c.name, c.hash));
        EXPECT_EQ(Installed(c.name), "<missing>");  // nothing is installed before the commit
    }
    // A staged file counts only for the hash it was checked against. Once the server names another
    // hash, the old bytes must not pass for the new package.
    EXPECT_FALSE(store.IsStaged("a.assetbundle", Hash("changed on the server")));
    EXPECT_FALSE(fs::exists(temp / "e.assetbundle"));
}

TEST_F(PackageStoreTest, CommitInstallsTheSetAndRemovesTheJournalAndStaging) {
    // An older package is already in place, so the commit has to replace a file as well as add new
    // ones.
    ASSERT_TRUE(engine::files::WriteText(PackageStore::InstalledFolder(data()) + "/a.assetbundle", "old a"));
    PackageStore store(data());
    store.Stage({.name = "a.assetbundle",
                 .requestedPath = {},
                 .url = {},
                 .expectedHash = Hash("new a"),
                 .bytes = Bytes("new a")});
    store.Stage({.name = "x/b.assetbundle",
                 .requestedPath = {},
                 .url = {},
                 .expectedHash = Hash("new b"),
                 .bytes = Bytes("new b")});
    // Handed over without waiting for the two packages above, so the store must finish staging
    // them before it starts the commit. Packages are given by name alone, as their bytes are in
    // staging; the manifest, the extra file and the version text bring their contents with them.
    store.Commit({.packages = {"a.assetbundle", "x/b.assetbundle"},
                  .manifestName = "Quillo",
                  .manifestBytes = Bytes("manifest"),
                  .manifestSignature = "manifest signature\n",
                  .files = {{"res_release.bytes", "release record", "record signature\n"}},
                  .versionFileName = "res_version.bytes",
                  .versionText = "1.0.1",
                  .versionSignature = "version signature\n"});
    ASSERT_TRUE(Idle(store));
    EXPECT_EQ(store.commitState(), PackageStore::CommitState::Done) << store.commitError();
    EXPECT_EQ(Installed("a.assetbundle"), "new a");
    EXPECT_EQ(Installed("x/b.assetbundle"), "new b");
    EXPECT_EQ(Installed("Quillo"), "manifest");
    EXPECT_EQ(Installed("res_version.bytes"), "1.0.1");
    EXPECT_EQ(Installed("Quillo.sig"), "manifest signature\n");  // each signature with its file
    EXPECT_EQ(Installed("res_version.bytes.sig"), "version signature\n");
    EXPECT_EQ(Installed("res_release.bytes"), "release record");
    EXPECT_EQ(Installed("res_release.bytes.sig"), "record signature\n");
    // The journal must be gone after a finished commit, or the next boot would take the commit for
    // an interrupted one.
    EXPECT_FALSE(fs::exists(PackageStore::JournalPath(data())));
    EXPECT_FALSE(fs::exists(PackageStore::StagingFolder(data())));
}

// A boot finishes the moves a journal lists (those not made yet), then removes journal and
// staging; a journal that is not ours is dropped; a name leaving the folder is refused.
TEST_F(PackageStoreTest, ABootFinishesAnInterruptedCommit) {
    const std::string staging = PackageStore::StagingFolder(data()),
                      installed = PackageStore::InstalledFolder(data());
    ASSERT_TRUE(engine::files::WriteText(installed + "/a.assetbundle", "new a"));  // moved before the kill
    ASSERT_TRUE(engine::files::WriteText(staging + "/b.assetbundle", "new b"));
    ASSERT_TRUE(engine::files::WriteText(staging + "/res_version.bytes", "1.0.1"));
    ASSERT_TRUE(engine::files::WriteText(installed + "/res_version.bytes", "1.0.0"));
    // A header line, then one name a line in the order of the moves. Here a.assetbundle is no
    // longer in staging and counts as moved already, ../evil is refused without stopping the rest,
    // and b.assetbundle and res_version.bytes are still to be moved. With the version file last,
    // the installed version changes only after the packages are in place.
    ASSERT_TRUE(engine::files::WriteText(
        PackageStore::JournalPath(data()),
        "vornix-install-journal 1\na.assetbundle\n../evil\nb.assetbundle\nres_version.bytes\n"));
    EXPECT_TRUE(PackageStore::FinishInterruptedCommit(data()));
    EXPECT_EQ(Installed("a.assetbundle"), "new a");
    EXPECT_EQ(Installed("b.assetbundle"), "new b");
    EXPECT_EQ(Installed("res_version.bytes"), "1.0.1");
    EXPECT_FALSE(fs::exists(PackageStore::JournalPath(data())));
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_EQ(log.errors().size(), 1u);  // the refused name

    log.Clear();
    // Without the expected header no line is taken as a file name: the journal is logged as one
    // error and removed, and the installed files stay as they are.
    ASSERT_TRUE(engine::files::WriteText(PackageStore::JournalPath(data()), "something else"));
    EXPECT_TRUE(PackageStore::FinishInterruptedCommit(data()));
    EXPECT_FALSE(fs::exists(PackageStore::JournalPath(data())));
    EXPECT_EQ(Installed("res_version.bytes"), "1.0.1");
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_TRUE(PackageStore::FinishInterruptedCommit(data()));  // no journal: nothing to do
}

// A journal whose writing was cut off before it was renamed into place is no journal: a
// boot removes it and moves nothing.
TEST_F(PackageStoreTest, ABootDropsAJournalThatWasNeverComplete) {
    const std::string staging = PackageStore::StagingFolder(data()),
                      installed = PackageStore::InstalledFolder(data());
    ASSERT_TRUE(engine::files::WriteText(installed + "/a.assetbundle", "old a"));
    ASSERT_TRUE(engine::files::WriteText(staging + "/a.assetbundle", "new a"));
    // The content is a valid journal, so the .part ending alone must keep a boot from acting on
    // it.
    ASSERT_TRUE(engine::files::WriteText(PackageStore::JournalPath(data()) + ".part",
                                         "vornix-install-journal 1\na.assetbundle\n"));
    EXPECT_TRUE(PackageStore::FinishInterruptedCommit(data()));
    EXPECT_FALSE(fs::exists(PackageStore::JournalPath(data()) + ".part"));
    // The staged copy would have replaced this one if the partial journal had been followed.
    EXPECT_EQ(Installed("a.assetbundle"), "old a");
    EXPECT_EQ(Read(staging + "/a.assetbundle"), "new a");  // kept for a resumed update
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
