// The installed client: `cmake --install` of this build into a temporary prefix, then the
// game booted from there with a fresh home folder.
#include <gtest/gtest.h>

#include <algorithm>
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

// `cmake --install` of this build into temp/usr.
fs::path Install(const testsupport::TempDir& temp) {
    const fs::path prefix = temp / "usr";
    EXPECT_EQ(
        Shell(std::string("'") + VORNIX_CMAKE_COMMAND + "' --install " + Quote(testsupport::BuildDir()) +
              " --prefix " + Quote(prefix) + " > " + Quote(temp / "install.log") + " 2>&1"),
        0)
        << engine::files::ReadText((temp / "install.log").string()).value_or("");
    return prefix;
}

TEST(InstallTest, TheInstalledClientBootsFromItsPrefixWithAFreshHome) {
    testsupport::TempDir temp;
    const fs::path prefix = Install(temp);
    for (const char* file :
         {"bin/vornix", "bin/vornix-pack", "lib/vornix/vornix-render.so", "share/vornix/settings.json",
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

// The render module and the libraries opened at run time are loaded only by a run that needs
// them: without the module a headless run boots and loads none of them (the loader's own log
// of the files it loads), and a run that would draw says so in one line and exits with 3.
TEST(InstallTest, WithoutTheRenderModuleAHeadlessRunBootsAndARunThatDrawsExitsWithThree) {
    testsupport::TempDir temp;
    const fs::path prefix = Install(temp);
    ASSERT_TRUE(fs::is_regular_file(prefix / "lib/vornix/vornix-render.so"));
    fs::rename(prefix / "lib/vornix", temp / "modules-moved-away");
    const std::string run = "env -u VORNIX_BUILTIN_DIR -u VORNIX_DATA_DIR HOME=" + Quote(temp / "home") +
                            " " + Quote(prefix / "bin/vornix") + " --headless ";
    const fs::path out = temp / "out", err = temp / "err", loads = temp / "loads";
    EXPECT_EQ(Shell("LD_DEBUG=files LD_DEBUG_OUTPUT=" + Quote(loads) + " " + run + "--frames 300 > " +
                    Quote(out) + " 2> " + Quote(err)),
              0)
        << engine::files::ReadText(err.string()).value_or("");
    EXPECT_NE(engine::files::ReadText(out.string()).value_or("").find("GameMain.Start: the game has started"),
              std::string::npos);
    std::string loaded;
    for (const auto& entry : fs::directory_iterator(temp.path()))
        if (entry.path().filename().string().rfind("loads", 0) == 0)
            loaded += engine::files::ReadText(entry.path().string()).value_or("");
    EXPECT_NE(loaded.find("file=libzip.so"), std::string::npos) << "no loader log";
    for (const char* lib : {"libSDL2", "libEGL", "libGLESv2", "libcurl", "libsndfile", "vornix-render"})
        EXPECT_EQ(loaded.find(std::string("file=") + lib), std::string::npos) << lib << " was loaded";

    for (const char* flags : {"--screenshot 5:shot.png", "--render --frames 5"}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(Shell("cd " + Quote(temp.path()) + " && " + run + flags + " > " + Quote(out) + " 2> " +
                        Quote(err)),
                  3);
        const std::string text = engine::files::ReadText(err.string()).value_or("");
        EXPECT_EQ(text.rfind("vornix: cannot render off-screen (vornix-render.so is not available", 0), 0u)
            << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_FALSE(fs::exists(temp / "shot.png"));
    }
}

}  // namespace

#endif  // VORNIX_CMAKE_COMMAND
