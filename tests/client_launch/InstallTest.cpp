// The installed client: `cmake --install` of this build into a temporary prefix, then the
// game booted from there with a fresh home folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/FileUtil.h"
#include "support/EngineFixture.h"

#if defined(VORNIX_CMAKE_COMMAND)

namespace {

namespace fs = std::filesystem;

int Shell(const std::string& cmd) {
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

TEST(InstallTest, TheInstalledClientBootsFromItsPrefixWithAFreshHome) {
    testsupport::TempDir temp;
    const fs::path prefix = temp / "usr";
    ASSERT_EQ(
        Shell(std::string("'") + VORNIX_CMAKE_COMMAND + "' --install " + Quote(testsupport::BuildDir()) +
              " --prefix " + Quote(prefix) + " > " + Quote(temp / "install.log") + " 2>&1"),
        0)
        << engine::files::ReadText((temp / "install.log").string()).value_or("");
    for (const char* file :
         {"bin/vornix", "bin/vornix-pack", "share/vornix/settings.json",
          "share/vornix/AssetBundles/lua.assetbundle", "share/doc/vornix/README.md",
          "share/doc/vornix/architecture.md", "share/doc/vornix/copyright", "share/man/man6/vornix.6.gz",
          "share/applications/vornix.desktop", "share/icons/hicolor/scalable/apps/vornix.svg"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    const std::string desktop =
        engine::files::ReadText((prefix / "share/applications/vornix.desktop").string()).value_or("");
    EXPECT_NE(desktop.find("\nExec=vornix\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nIcon=vornix\n"), std::string::npos) << desktop;

    // No folder named by the environment: the built-in content beside the executable, the data
    // folder under $XDG_DATA_HOME, else under the home folder.
    struct Case {
        const char* xdg;  // "" for unset
        const char* dataDir;
    } cases[] = {{"", "home/.local/share/vornix"}, {"xdg", "xdg/vornix"}};
    for (const Case& c : cases) {
        const std::string xdg = *c.xdg ? "XDG_DATA_HOME=" + Quote(temp / c.xdg) + " " : std::string();
        const fs::path out = temp / (std::string("out-") + c.xdg), err = temp / (std::string("err-") + c.xdg);
        fs::create_directories(temp / "home");
        EXPECT_EQ(Shell("env -u VORNIX_BUILTIN_DIR -u VORNIX_DATA_DIR -u XDG_DATA_HOME HOME=" +
                        Quote(temp / "home") + " " + xdg + Quote(prefix / "bin/vornix") +
                        " --headless --frames 600 > " + Quote(out) + " 2> " + Quote(err)),
                  0)
            << engine::files::ReadText(err.string()).value_or("");
        EXPECT_NE(
            engine::files::ReadText(out.string()).value_or("").find("GameMain.Start: the game has started"),
            std::string::npos);
        EXPECT_TRUE(fs::is_regular_file(temp / c.dataDir / "prefs.json")) << c.dataDir;
    }
}

}  // namespace

#endif  // VORNIX_CMAKE_COMMAND
