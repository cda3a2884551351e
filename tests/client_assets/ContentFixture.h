// Test content: a small source tree packed by the content builder into a temporary
// built-in folder, and helpers to run the frame until something happens.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "assets/AssetBundleManager.h"
#include "assets/ContentBuilder.h"
#include "assets/CryptorUtils.h"
#include "core/Setting.h"
#include "engine/platform/FileUtil.h"
#include "engine/web/WebRequest.h"
#include "support/EngineFixture.h"

namespace testcontent {

// The builder reads this pair from the keys.json that WriteSource writes, and the client side
// receives it in ContentTest::SetUp. Both take it from these constants, so the enciphered Lua
// package stays readable at run time.
inline const char* kKey = "MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=";  // 32 bytes
inline const char* kIv = "ZmVkY2JhOTg3NjU0MzIxMA==";                       // 16 bytes

// A fatal assertion returns from this helper only. After a failed write the caller carries on,
// although the test is already marked as failed.
inline void Write(const std::filesystem::path& p, const std::string& text) {
    ASSERT_TRUE(engine::files::WriteText(p.string(), text)) << p;
}

// A 1x1 PNG.
inline void WritePng(const std::filesystem::path& p) {
    static const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
        0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x56, 0xc7,
        0x2f, 0x0d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    ASSERT_TRUE(engine::files::WriteBytes(p.string(), png, sizeof png)) << p;
}

// The source tree: four independent packages a..d, a shared texture used by two
// template packages, an enciphered Lua package. `moreRules` adds package rules
// (", {\"path\": ...}") for files a test writes itself.
inline void WriteSource(const std::filesystem::path& src, const std::string& moreRules = {}) {
    auto assets = src / "Assets/AssetsPackage";
    Write(src / "pack.json", R"({"keys": "keys.json", "packages": [
        {"path": "Lua", "encrypt": true}, {"path": "A"}, {"path": "B"}, {"path": "C"}, {"path": "D"},
        {"path": "Shared"}, {"path": "UI"}, {"path": "UI2"})" +
                                 moreRules + "]}");
    Write(src / "keys.json", std::string(R"({"AES_KEY": ")") + kKey + R"(", "AES_IV": ")" + kIv + R"("})");
    Write(src / "Builtin/AssetBundles/package_name.bytes", "Test");
    Write(src / "Builtin/AssetBundles/res_version.bytes", "1.0.3");
    Write(src / "Builtin/AssetBundles/app_version.bytes", "1.0.1");
    Write(assets / "Lua/Common/Main.lua.bytes", "print('main')");
    Write(assets / "Lua/GameMain.lua.bytes", "GameMain = {}");
    for (const char* n : {"A", "B", "C", "D"})
        Write(assets / n / (std::string(n) + ".txt"), std::string("text of ") + n);
    Write(assets / "A/second.txt", "second of A");
    WritePng(assets / "Shared/dot.png");
    Write(assets / "UI/One.prefab", R"({"name": "One", "components": [{"type": "MeshRenderer"}],
        "children": [{"name": "Icon", "components": []}], "icon": {"asset": "Shared/dot.png"}})");
    Write(assets / "UI2/Two.prefab", R"({"name": "Two", "uses": {"asset": "Shared/dot.png"}})");
}

// Each test gets a freshly packed tree with the engine's built-in path pointing at the result. The
// manager is not started here: a test calls Initialize() itself, after changing any files it needs
// changed. A subclass overrides WriteContent to pack another tree.
class ContentTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the steps below use its temp folder and log.
        EngineTest::SetUp();
        client::CryptorUtils::AES_KEY = kKey;
        client::CryptorUtils::AES_IV = kIv;
        // The address is static state shared by all tests in the process, so it is reset both here
        // and in TearDown.
        client::Setting::SERVER_RESOURCE_ADDR.reset();
        WriteContent(temp / "src");
        client::ContentBuildOptions o;
        o.source = (temp / "src").string();
        o.out = (temp / "out").string();
        build = client::BuildContent(o);
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a failed build.
        ASSERT_TRUE(build.ok) << build.error;
        engine::Application::SetBuiltinPath((temp / "out/builtin").string());
        client::AssetBundleManager::ManifestBundleName = "Test";
        // Drops what the build logged, so a test that counts log lines starts from zero.
        log.Clear();
    }
    void TearDown() override {
        EngineTest::TearDown();
        client::Setting::SERVER_RESOURCE_ADDR.reset();
    }

    // The source tree the test packs.
    virtual void WriteContent(const std::filesystem::path& src) { WriteSource(src); }

    client::AssetBundleManager* mgr() { return client::AssetBundleManager::Instance(); }

    // Runs frames until `done` holds (true) or 30 s of wall-clock time have passed (false).
    bool RunUntil(const std::function<bool()>& done) {
        // The steady clock does not jump when the system time is changed, so the limit stays 30
        // seconds.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // The condition is checked before the first frame, so one that already holds costs no
            // frame.
            if (done()) return true;
            Frames(1);
            engine::WebRequest::WaitForActivity(2);
        }
        // The last frame may have met the condition just as the time ran out, so it gets one more
        // check.
        return done();
    }
    // Runs a routine to its end.
    bool Run(engine::Routine r) {
        // A true result only means that the routine ended within the time limit. Whether its work
        // succeeded has to be checked separately.
        auto h = engine::routines::Start(std::move(r), nullptr, "test");
        return RunUntil([&] { return !engine::routines::IsRunning(h); });
    }
    void Initialize() { ASSERT_TRUE(Run(mgr()->Initialize())); }

    client::ContentBuildResult build;
};

}  // namespace testcontent
