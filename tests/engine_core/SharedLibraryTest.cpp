// Libraries opened at run time: the first candidate that loads, functions bound by name, and one
// line saying what is missing otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/SharedLibrary.h"
#include "support/EngineFixture.h"

namespace {

using engine::SharedLibrary;

// The first name is meant to fail, so the library's name shows which candidate was taken. A failed
// Bind resets a pointer that was bound before to null, so a stale function cannot be called by
// mistake.
TEST(SharedLibraryTest, OpensTheFirstCandidateThatLoadsAndBindsItsFunctions) {
    std::string error;
    auto lib = SharedLibrary::Open({"libvornix-no-such-library.so.9", "libm.so.6"}, &error);
    ASSERT_NE(lib, nullptr) << error;
    EXPECT_EQ(lib->name(), "libm.so.6");
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(lib->Bind(cosine, "cos", &error)) << error;
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_FALSE(lib->Bind(cosine, "vornix_no_such_function", &error));
    EXPECT_EQ(cosine, nullptr);
    EXPECT_EQ(error, "libm.so.6 has no vornix_no_such_function");
}

TEST(SharedLibraryTest, SaysWhatIsMissingInOneLine) {
    testsupport::TempDir temp;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything tries to load it.
    std::ofstream(temp / "broken.so") << "not a library";
    struct Case {
        std::vector<std::string> names;
        std::string expected;  // the whole message
    } cases[] = {
        {{(temp / "a" / "m.so").string(), (temp / "b" / "m.so").string()},
         "m.so is not available (not found in " + (temp / "a").string() + ", " + (temp / "b").string() + ")"},
        // A candidate that is there but does not load: its own reason.
        {{(temp / "a" / "broken.so").string(), (temp / "broken.so").string()},
         "broken.so is not available (" + (temp / "broken.so").string() + ": file too short)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(SharedLibrary::Open(c.names, &error), nullptr);
        EXPECT_EQ(error, c.expected);
        // The loader's own reason is part of the message, so the single line is checked
        // separately.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    std::string error;
    EXPECT_EQ(SharedLibrary::Open({"libvornix-no-such-library.so.9"}, &error), nullptr);
    // Only the start is compared, since the rest is the loader's wording; rfind with position 0
    // matches at the beginning or not at all.
    EXPECT_EQ(
        error.rfind("libvornix-no-such-library.so.9 is not available (libvornix-no-such-library.so.9: ", 0),
        0u)
        << error;
}

TEST(SharedLibraryTest, ModulesAreLookedForBesideTheExecutableThenInLibVornix) {
    // On Linux this link names the running executable. For /x/bin/tests the two paths are
    // /x/bin/m.so and /x/lib/vornix/m.so.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    const std::vector<std::string> paths = SharedLibrary::ModulePaths("m.so");
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], (exe.parent_path() / "m.so").string());
    EXPECT_EQ(paths[1], (exe.parent_path().parent_path() / "lib" / "vornix" / "m.so").string());
}

}  // namespace
