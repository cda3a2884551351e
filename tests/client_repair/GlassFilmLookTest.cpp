// How the glass film looks on the sample stage, off-screen on the software rasterizer: the
// outline around the phone's screen is drawn red while the film is away and green once it is
// in place, and the bubbles show on the laid film. Pixels are probed at known points (±3).
#include <gtest/gtest.h>

#include "client_assets/ContentFixture.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine_draw/DrawSupport.h"
#include "repair/ScreenProtectorModule.h"

using namespace client;
using namespace engine;

namespace {

class GlassFilmLookTest : public testcontent::ContentTest {
protected:
    void WriteContent(const std::filesystem::path& src) override {
        std::filesystem::copy(testsupport::SourceDir() / "content", src,
                              std::filesystem::copy_options::recursive);
    }
    // The probe's pixel, or a failure with the frame written as an artifact.
    void ExpectAt(Vector3 world, Color32 expected, const char* what) {
        drawtest::Shot shot;
        ASSERT_TRUE(drawtest::Take(shot));
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        Color32 got = shot.At(int(s.x), int(s.y));
        if (!drawtest::Near(got, expected, 3)) {
            ADD_FAILURE() << what << ": got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
            drawtest::WriteArtifact(shot, std::string("glass-film-") + what);
        }
    }
};

TEST_F(GlassFilmLookTest, TheOutlineIsRedThenGreenAndTheBubblesShow) {
    Screen::SetResolution(360, 640);
    Initialize();
    GameObject* stage = InstantiateObject(mgr()->LoadAsset("Repair/Stage.prefab"));
    GameObject* phone = InstantiateObject(mgr()->LoadAsset("Models/Phone/Phone.prefab"), stage->transform());
    phone->transform()->SetLocalEulerAngles(Vector3(270, 180, 0));
    auto* m = phone->AddComponent<ScreenProtectorModule>();
    m->ReadyGlassFilm("Repair/GlassFilm.prefab", "Repair/FilmOutline.prefab", 700, 1380);
    Frames(40);
    ASSERT_EQ(m->m_step, ScreenProtectorModule::PUTIN_STEP);
    // The middle of the outline's left border: 3 of the frame's 70 texels, across 0.70.
    Vector3 border = phone->transform()->position() + Vector3(-0.35f + 0.015f, 0.1f, 0);
    ExpectAt(border, {255, 0, 0, 255}, "red");

    m->m_phoneGlassFilm->transform()->SetLocalPosition(Vector3(0, 0, 0.25f));
    Frames(1);
    ASSERT_EQ(m->m_step, ScreenProtectorModule::PUTINOK_STEP);
    ExpectAt(border, {0, 255, 0, 255}, "green");

    Frames(30);
    Random::InitState(19);
    m->PutDownGlassFilm("Repair/Bubble.prefab");
    Frames(3 * 60);
    PhoneGlassFilm* film = m->m_phoneGlassFilm.get();
    ASSERT_EQ(film->m_screenBubbles.size(), 3u);
    // Each bubble's shine, up and left of its centre (0.35 and 0.4 of its 0.064 radius), is
    // nearly white over the dark screen.
    drawtest::Shot shot;
    ASSERT_TRUE(drawtest::Take(shot));
    for (auto& b : film->m_screenBubbles) {
        Vector3 s =
            Camera::main()->WorldToScreenPoint(b->transform()->position() + Vector3(-0.022f, 0, 0.026f));
        Color32 got = shot.At(int(s.x), int(s.y));
        if (got.r < 150 || got.g < 150 || got.b < 150) {
            ADD_FAILURE() << "bubble shine: got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
            drawtest::WriteArtifact(shot, "glass-film-bubbles");
        }
    }
}

}  // namespace
