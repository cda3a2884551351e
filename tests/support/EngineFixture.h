// Test fixture: a clean engine world per test and a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace testsupport {

// The source tree and the build folder of this test run
// ($VORNIX_SOURCE_DIR / $VORNIX_BUILD_DIR override them).
std::filesystem::path SourceDir();
std::filesystem::path BuildDir();

// A fresh temporary folder, removed when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    std::filesystem::path operator/(const std::string& p) const { return m_path / p; }

private:
    std::filesystem::path m_path;
};

// Records log lines while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    struct Line {
        std::string text, stack;
        engine::LogType type;
    };
    const std::vector<Line>& lines() const { return m_lines; }
    std::vector<std::string> errors() const;
    int Count(const std::string& text) const;
    bool Contains(const std::string& fragment) const;
    void Clear() { m_lines.clear(); }

private:
    std::vector<Line> m_lines;
    int m_id = 0;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs n frames of 1/60 s.
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine::PlayerLoop::Step(dt);
    }
    TempDir temp;
    LogCapture log;
};

}  // namespace testsupport
