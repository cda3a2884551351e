// The default folders: environment variables, the installed layout beside the executable, the
// XDG data folder and the home folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/Paths.h"
#include "support/EngineFixture.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Sets (or, with nullopt, unsets) an environment variable for a scope.
class EnvVar {
public:
    // The old value is read before the change and copied into a string, because the pointer from
    // getenv may stop being valid once the environment is modified.
    EnvVar(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* v = std::getenv(name)) m_old = v;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // An empty m_old means the variable was not set before, so it is removed again rather than set
    // to an empty string.
    ~EnvVar() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name has to outlive this object; the callers pass string
    // literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(PathsTest, TheBuiltInFolderIsNamedByTheEnvironmentElseFoundBesideTheExecutable) {
    testsupport::TempDir temp;
    fs::create_directories(temp / "usr/bin");
    // Only the installed layout gets a share/vornix folder beside bin. The build layout has none,
    // and that difference is what makes the lookup fall back to the default passed in.
    fs::create_directories(temp / "usr/share/vornix");
    fs::create_directories(temp / "build/bin");
    const std::string installedExe = (temp / "usr/bin/vornix").string();
    const std::string buildExe = (temp / "build/bin/vornix").string();
    const std::string buildDefault = (temp / "build/data/builtin").string();
    struct Case {
        std::optional<std::string> env;
        std::string exe;
        std::string expected;
    } cases[] = {
        {std::nullopt, installedExe, (temp / "usr/share/vornix").string()},
        {std::nullopt, buildExe, buildDefault},
        {(temp / "elsewhere").string(), installedExe, (temp / "elsewhere").string()},
        {"", installedExe, (temp / "usr/share/vornix").string()},
    };
    for (const Case& c : cases) {
        EnvVar env("VORNIX_BUILTIN_DIR", c.env);
        // The variable wins even though the "elsewhere" folder was never made, while an empty
        // value counts as unset. The executables are not created either; just their paths matter.
        EXPECT_EQ(paths::DefaultBuiltinDir(buildDefault, c.exe), c.expected)
            << c.exe << " " << c.env.value_or("unset");
    }
}

TEST(PathsTest, TheDataFolderFollowsTheXdgRules) {
    testsupport::TempDir temp;
    const std::string home = (temp / "home").string(), xdg = (temp / "xdg").string();
    struct Case {
        // The first variable names the folder itself and is used as it stands; the second names a
        // parent to which "/vornix" is added.
        std::optional<std::string> vornixDataDir, xdgDataHome;
        std::string expected;
    } cases[] = {
        {std::nullopt, std::nullopt, home + "/.local/share/vornix"},
        {std::nullopt, xdg, xdg + "/vornix"},
        {std::nullopt, "", home + "/.local/share/vornix"},
        {std::nullopt, "relative/data", home + "/.local/share/vornix"},  // not absolute: ignored
        {(temp / "data").string(), xdg, (temp / "data").string()},
    };
    // Set once for the whole loop, since the cases without a usable variable fall back to the home
    // folder.
    EnvVar homeVar("HOME", home);
    for (const Case& c : cases) {
        // Both variables are set or removed in each round, so values from the caller's environment
        // cannot reach a case that expects them unset.
        EnvVar data("VORNIX_DATA_DIR", c.vornixDataDir);
        EnvVar xdgVar("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(paths::DefaultDataDir(), c.expected) << c.xdgDataHome.value_or("unset");
    }
}

}  // namespace
