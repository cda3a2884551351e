// The utilities from Lua: tables and saves in a real data folder, the byte reader and
// formatting, names, the destroyed-object test, translation from a local peer, screenshots.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/draw/Graphics.h"
#include "support/LocalHttpServer.h"
#include "support/LuaFixture.h"
#include "util/ConfigUtils.h"
#include "util/NameUtils.h"
#include "util/WebClientUtils.h"

namespace {

using client::ConfigUtils;

// Gives each test a save folder under its temp directory and fixed save keys, then empties the
// static configuration the tests write, so that one test's keys, names or peer address don't carry
// into the next.
class UtilBindingsTest : public luatest::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        engine::Application::SetPersistentDataPath((temp / "data").string());
        ConfigUtils::DES_KEY = "Lua-Save-Key-000000";
        ConfigUtils::DES_IV = "CAcGBQQDAgE=";
    }
    void TearDown() override {
        ConfigUtils::DES_KEY.clear();
        ConfigUtils::DES_IV.clear();
        client::NameUtils::nameCfg = nlohmann::json();
        client::WebClientUtils::appId.clear();
        client::WebClientUtils::secretKey.clear();
        client::WebClientUtils::host.clear();
        LuaTest::TearDown();
    }
};

// Saves and loads pass the same flag, so the text, including its non-ASCII letter, must come back
// byte for byte. A missing file gives nil instead of an error, and a path leading out of the data
// folder returns false.
TEST_F(UtilBindingsTest, TablesAndSaves) {
    // The second row has no name attribute, which shows two different answers: GetValue falls back
    // to "0", while Attribute gives nil.
    Run(R"(
        local C = Game.ConfigUtils
        local rows = C.FormatList('<t><row id="7" name="chip"/><row id="8"/></t>')
        assert(#rows == 2 and C.GetElementName(rows[1]) == "row" and rows[1].name == "row")
        assert(C.GetValue(rows[1], "name") == "chip" and C.GetValue(rows[2], "name") == "0")
        assert(rows[1]:Attribute("id") == "7" and rows[2]:Attribute("name") == nil)
        assert(C.GetElementName(nil) == "unknown" and #C.GetElementList(rows[1]) == 0)
        assert(C.xmlAssetbundleAssetName == "Configs")
        local json = '{"finished":{"chip":2},"name":"Zoë"}'
        assert(C.SaveJsonFile("saves/progress.json", json, true))
        assert(C.LoadJsonFile("saves/progress.json", true) == json)
        assert(C.LoadJsonFile("saves/none.json", true) == nil)
        assert(C.SaveJsonFile("../escape.json", "{}", false) == false)
        assert(C.ResetSaves() and C.LoadJsonFile("saves/progress.json", true) == nil)
    )");
    EXPECT_EQ(log.Count("Refused save file name '../escape.json': it must stay inside the data folder"), 1);
}

TEST_F(UtilBindingsTest, BytesFormattingNamesAndNullTests) {
    // Each list has one entry and both male lists start with M, so the check for an M at position
    // 1 holds whichever of the two is drawn.
    client::NameUtils::nameCfg = nlohmann::json::parse(
        R"({"male_single": ["M"], "female_single": ["F"], "male_double": ["Md"], "female_double": ["Fd"], "symbols": ["-"]})");
    // The six bytes are read low byte first: four give 1, two give 2, and the index stops at 6, so
    // one more ReadByte must raise. A right shift keeps the sign (-8 becomes -4), and a left shift
    // by 33 acts like a shift by 1. After DestroyImmediate the Lua variable still holds its
    // object, yet IsNull must report true.
    Run(R"(
        local B = Game.ByteUtils
        B.StartRead("\1\0\0\0\2\0")
        assert(B.ReadInt() == 1 and B.ReadUInt16() == 2 and B.curReadIndex == 6)
        local ok, err = pcall(B.ReadByte)
        assert(not ok and tostring(err):find("passes the end", 1, true), tostring(err))
        local S = Game.StringTools
        assert(S.GetValueSepStr(12345.5) == "12,345.5" and S.GetValueSepStr(-1234) == "-1,234")
        assert(S.FormatSpecSyecSymbol("a b") == "a\u{3000}b")
        assert(S.BitRShift(-8, 1) == -4 and S.BitLShift(1, 33) == 2)
        Game.NameUtils.SetSeed(3)
        local name = Game.NameUtils.RandomName(1)
        assert(name:find("M") == 1 and not name:find("F"), name)
        assert(Game.NamePartType.Symbol == 3)
        local N = Game.EngineObjectExtention
        local go = Engine.GameObject("Gone")
        assert(N.IsNull(nil) and not N.IsNull(go) and not N.IsNull({}))
        Engine.Object.DestroyImmediate(go)
        assert(N.IsNull(go))
    )");
    // The key stays but its list is empty; the call must then fail with an error naming that list.
    client::NameUtils::nameCfg["male_double"] = nlohmann::json::array();
    EXPECT_NE(Fail("return Game.NameUtils.RandomName(1)").find("has no entries under 'male_double'"),
              std::string::npos);
}

TEST_F(UtilBindingsTest, TranslationFromALocalPeer) {
    testsupport::LocalHttpServer peer;
    // The peer echoes the target language and the query as "to:q", so the translated text reveals
    // what the client sent.
    peer.server.Get("/api/trans/vip/translate", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(R"({"trans_result":[{"src":"a","dst":")" + req.get_param_value("to") + ":" +
                            req.get_param_value("q") + R"("}]})",
                        "application/json");
    });
    ASSERT_TRUE(peer.Start());
    client::WebClientUtils::appId = "20240101000000001";
    client::WebClientUtils::secretKey = "Sx4lZ7jPn2Jq1Ym0Jt3F";
    // The port is known only once the peer has started, so the host is set after Start().
    client::WebClientUtils::host = "http://127.0.0.1:" + std::to_string(peer.port());
    // The target was given as 'auto', and "en:hi" shows that the request carried "en" in its
    // place.
    EXPECT_EQ(Eval<std::string>("Game.WebClientUtils.BaiduTranslate('hi', 'auto', 'auto')"), "en:hi");
    // Both values were set from C++ just above, so nil here means Lua can't read them.
    EXPECT_TRUE(Eval<bool>("Game.WebClientUtils.secretKey == nil and Game.WebClientUtils.appId == nil"));
}

TEST_F(UtilBindingsTest, ScreenshotsIntoTextures) {
    engine::Screen::SetResolution(32, 32);
    if (!engine::Graphics::renderer()) GTEST_SKIP() << "no off-screen rendering on this machine";
    // The fractional size 10.7 by 5.2 is cut down to 10 by 5 pixels. The solid blue background
    // makes the expected colour of every sampled pixel known.
    Run(R"(
        local cam = Engine.GameObject("Cam"):AddComponent(Engine.Camera)
        cam.clearFlags = Engine.CameraClearFlags.SolidColor
        cam.backgroundColor = Engine.Color(0, 0, 1, 1)
        local t = Game.ScreenShotUtils.CaptureScreenshotTexture(Engine.Rect(0, 0, 10.7, 5.2))
        assert(t.width == 10 and t.height == 5)
        local c = t:GetPixel(2, 2)
        assert(c.b > 0.98 and c.r < 0.02 and c.a == 1, tostring(c))
        local v = Game.ScreenShotUtils.CaptureCamera(cam, Engine.Rect(0, 0, 4, 4), "view.png")
        assert(v.width == 4 and v:GetPixel(1, 1).b > 0.98)
        Engine.Object.DestroyImmediate(t)
        Engine.Object.DestroyImmediate(v)
        Game.ScreenShotUtils.CaptureScreen("whole")
    )");
    EXPECT_TRUE(std::filesystem::exists(temp / "data/view.png"));
    // CaptureScreen is given a frame to finish before its file is looked for, whereas the
    // CaptureCamera file is expected as soon as the script returns. The name "whole" gains its
    // .png ending on the way.
    Frames(1);
    EXPECT_TRUE(std::filesystem::exists(temp / "data/whole.png"));
}

}  // namespace
