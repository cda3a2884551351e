/*
 * Gives each test its own folder, log record and engine world. The fixture's members create the
 * folder and hook into the engine log before SetUp runs, and SetUp then points the engine's paths
 * into that folder. TearDown resets the world while both members are still alive, so lines logged
 * by the reset are recorded and the folder still exists.
 */
#include "support/EngineFixture.h"

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <random>

namespace testsupport {

std::filesystem::path SourceDir() {
    const char* e = std::getenv("VORNIX_SOURCE_DIR");
    // A variable that is set but empty counts as unset, and the path built into the test binary is
    // used.
    return e && *e ? std::filesystem::path(e) : std::filesystem::path(VORNIX_TEST_SOURCE_DIR);
}

std::filesystem::path BuildDir() {
    const char* e = std::getenv("VORNIX_BUILD_DIR");
    return e && *e ? std::filesystem::path(e) : std::filesystem::path(VORNIX_TEST_BUILD_DIR);
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto p = base / ("vornix-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
                         std::to_string(rd() % 100000));
        // create_directories returns false when the folder already exists, so a name left by an
        // earlier run is skipped and the next one tried. Real failures throw, which keeps the loop
        // from spinning.
        if (std::filesystem::create_directories(p)) {
            m_path = p;
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload is used because an exception leaving a destructor would end the
    // process.
    std::filesystem::remove_all(m_path, ec);
}

LogCapture::LogCapture() {
    // The handler captures `this`, so the destructor has to remove it by its id; a later log call
    // would otherwise write into a dead object.
    m_id = engine::Debug::logMessageReceived().Add(
        [this](const std::string& t, const std::string& s, engine::LogType type) {
            m_lines.push_back({t, s, type});
        });
}

LogCapture::~LogCapture() {
    engine::Debug::logMessageReceived().Remove(m_id);
}

std::vector<std::string> LogCapture::errors() const {
    std::vector<std::string> out;
    for (auto& l : m_lines)
        if (l.type == engine::LogType::Error || l.type == engine::LogType::Exception) out.push_back(l.text);
    return out;
}

int LogCapture::Count(const std::string& text) const {
    int n = 0;
    // Compares whole messages, unlike Contains, which accepts a part of one.
    for (auto& l : m_lines) n += l.text == text;
    return n;
}

bool LogCapture::Contains(const std::string& fragment) const {
    for (auto& l : m_lines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

void EngineTest::SetUp() {
    engine::PlayerLoop::ResetWorld();
    engine::Application::SetBuiltinPath((temp.path() / "builtin").string());
    engine::Application::SetPersistentDataPath((temp.path() / "data").string());
    std::filesystem::create_directories(temp.path() / "builtin");
    std::filesystem::create_directories(temp.path() / "data");
}

void EngineTest::TearDown() {
    engine::PlayerLoop::ResetWorld();
}

}  // namespace testsupport
