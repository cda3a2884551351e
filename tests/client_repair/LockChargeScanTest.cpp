// What the driver scripts cannot see of the lock-code and scan modules: the materials they
// fade (the wallpaper on the clean screen, the scan line), and a lock screen built from an
// incomplete template (missing children, keys whose names give no digit, code digits
// without a fingerprint).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client_assets/ContentFixture.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "repair/CrackCodeModule.h"
#include "repair/PhoneChargeCanvas.h"
#include "repair/PhoneScanModule.h"

using namespace client;
using namespace engine;

namespace {

// Checks the scan, wallpaper, lock-screen and charge code through material colours, logged errors
// and component state. `SetUp` builds a stage with a bare phone; tests that go through several
// cases copy that phone for each one, so nothing a module adds carries over. `owned` keeps
// hand-made materials alive while renderers point to them.
class LockChargeScanTest : public testcontent::ContentTest {
protected:
    void WriteContent(const std::filesystem::path& src) override {
        testcontent::WriteSource(src, R"(, {"path": "Repair"}, {"path": "Textures"})");
        auto assets = src / "Assets/AssetsPackage";
        testcontent::WritePng(assets / "Textures/wall.png");
        // Three different colour channels let the scan test tell whether fading alters only the
        // alpha.
        testcontent::Write(assets / "Repair/line.mat",
                           R"({"shader": "Unlit/Texture", "colors": {"_Color": [0.2, 0.9, 0.4, 1]}})");
        testcontent::Write(assets / "Repair/ScanLine.prefab",
                           R"({"name": "ScanLine", "components": [{"type": "MeshRenderer",
                               "sharedMaterials": [{"asset": "Repair/line.mat"}]}]})");
        // With no components at all, this prefab can stand for the scanner and the light, and also
        // for a scan line that has no material to fade.
        testcontent::Write(assets / "Repair/Bare.prefab", R"({"name": "Bare", "components": []})");
    }
    void SetUp() override {
        ContentTest::SetUp();
        Initialize();
        stage = GameObject::Create("Stage");
        phone = GameObject::Create("Phone", stage->transform());
        GameObject::Create("Phone_back", phone->transform());
        GameObject::Create("Phone_screen", phone->transform());
    }
    // Runs frames until `done` or `maxFrames` frames of game time have passed.
    bool FramesUntil(const std::function<bool()>& done, int maxFrames) {
        // The condition is tested before each frame, so no frame runs if it already holds. It is
        // tested once more on return, so a condition met by the last allowed frame still counts.
        // It must therefore bear being called repeatedly.
        for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
        return done();
    }
    GameObject* stage = nullptr;
    GameObject* phone = nullptr;
    // Renderers are given raw pointers to these materials, so the fixture owns them until it is
    // destroyed.
    std::vector<std::unique_ptr<Material>> owned;
};

TEST_F(LockChargeScanTest, TheScanLineFadesInAndOutDuringTheSweepAndTheScanEndsWithoutOne) {
    for (const char* line : {"Repair/ScanLine.prefab", "Repair/Bare.prefab"}) {
        SCOPED_TRACE(line);
        GameObject* host = Instantiate(phone, stage->transform());
        auto* scan = host->AddComponent<PhoneScanModule>();
        std::vector<std::string> words;
        // The callback refers to this pass's `words`, and `host` with its module is destroyed
        // before the pass ends.
        scan->InitCallBack([&](std::string w) { words.push_back(std::move(w)); });
        scan->ReadyScan("Repair/Bare.prefab", "Repair/Bare.prefab", line);
        ASSERT_TRUE(scan->m_scanner && scan->m_focuslight && scan->m_scanline);
        EXPECT_FALSE(scan->m_scanline->activeSelf());
        ASSERT_TRUE(FramesUntil([&] { return scan->Step() == PhoneScanModule::SCAN_STEP; }, 40));
        // The material is null for the bare prefab. The fade checks are then skipped, but the scan
        // must still run to its end and report.
        Material* material = scan->m_scanlineRender ? scan->m_scanlineRender->material() : nullptr;
        if (material) {
            EXPECT_TRUE(scan->m_scanline->activeSelf());
            EXPECT_LT(material->color().a, 0.07f) << "the fade starts from nothing";
            // Ninety frames are 1.5 s, the peak of the fade; 45 more reach 2.25 s, where the alpha
            // must already be falling.
            Frames(90);
            EXPECT_GT(material->color().a, 0.99f) << "full at 1.5 s";
            EXPECT_NEAR(material->color().r, 0.2f, 1e-4) << "the colour is kept";
            EXPECT_NEAR(material->color().g, 0.9f, 1e-4);
            Frames(45);
            EXPECT_LT(material->color().a, 0.8f) << "and back down";
        }
        ASSERT_TRUE(FramesUntil([&] { return !words.empty(); }, 200));
        EXPECT_EQ(words, std::vector<std::string>{"ScanOK"});
        EXPECT_EQ(scan->Step(), PhoneScanModule::END_STEP);
        // Hiding is required only of a line with a material. A line that has already been
        // destroyed passes as well.
        EXPECT_FALSE(scan->m_scanline && scan->m_scanline->activeSelf() && material) << "the line is hidden";
        // The frame gives the scanner and the light time to be destroyed before their pointers are
        // tested.
        Frames(1);
        EXPECT_FALSE(scan->m_scanner || scan->m_focuslight) << "the scanner and the light are gone";
        DestroyImmediate(host);
    }
    // The message after `<<` is built only when the check fails, so `front()` is not called on an
    // empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(LockChargeScanTest, TheWallpaperFadesInOnTheCleanScreenOnly) {
    auto* wall = mgr()->LoadAsset<Texture>("Textures/wall.png");
    ASSERT_NE(wall, nullptr);
    struct Case {
        const char* texture;
        bool cleanScreen;
        // An empty text means that no error is expected; the checks below branch on its first
        // character.
        const char* errorLine;
    } cases[] = {
        {"Textures/wall.png", true, ""},
        {"Textures/none.png", true, "CrackCodeModule.ShowWallPaper: missing texture 'Textures/none.png'"},
        {"Textures/wall.png", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture);
        // The copied phone and the cleared log make each case count only its own errors.
        log.Clear();
        GameObject* host = Instantiate(phone, stage->transform());
        Material* material = nullptr;
        if (c.cleanScreen) {
            GameObject* clean = GameObject::Create("cleanscreen", host->transform()->Find("Phone_screen"));
            owned.push_back(std::make_unique<Material>());
            // Grey differs from both the clear start and the white end of the fade, so both
            // colours must have been set by `ShowWallPaper`.
            owned.back()->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
            auto* r = clean->AddComponent<MeshRenderer>();
            r->SetSharedMaterials({owned.back().get()});
            material = r->material();
        }
        CrackCodeModule::ShowWallPaper(c.texture, host->transform());
        if (material) {
            // A texture that does not load leaves the screen with no main texture, not the old
            // one, and the fade to white still runs.
            EXPECT_EQ(material->mainTexture(), *c.errorLine ? nullptr : wall);
            EXPECT_EQ(material->color(), Color(0, 0, 0, 0));
            // The colour is fully clear right after the call and exactly white after 31 frames,
            // just over half a second.
            Frames(31);
            EXPECT_EQ(material->color(), Color::white());
        }
        EXPECT_EQ(log.Count(c.errorLine), *c.errorLine ? 1 : 0);
        if (!*c.errorLine) {
            EXPECT_TRUE(log.errors().empty());
        }
        DestroyImmediate(host);
    }
    // There is nothing to check afterwards: a null phone must simply be put up with.
    CrackCodeModule::ShowWallPaper("Textures/wall.png", nullptr);
}

TEST_F(LockChargeScanTest, ALockScreenWithMissingPartsKeepsWorkingWithWhatItHas) {
    GameObject* overlayer = GameObject::Create("overlayer", stage->transform());
    // The line under this object must end up with scale 0.5, since 0.5 * 2 = 1.
    overlayer->transform()->SetLocalScale(Vector3(2));
    GameObject* lock = GameObject::Create("Lock", overlayer->transform());
    GameObject* keys = GameObject::Create("numberbuttons", lock->transform());
    // One key has a single digit, one has no number, and one has two digits, so that 12 must be
    // read whole and not as 1 or 2.
    for (const char* name : {"Button_3", "Button_x", "Button_12"})
        GameObject::Create(name, keys->transform())->AddComponent<Button>();
    GameObject* prints = GameObject::Create("fingerprints", lock->transform());
    for (const char* name : {"F0", "F1"})
        GameObject::Create(name, prints->transform())->AddComponent<Image>();
    GameObject* line = GameObject::Create("uvlineimage", lock->transform());
    line->AddComponent<RawImage>();

    // `Awake` runs within this call, as the log is read straight after it. The children therefore
    // have to be in place before the component is added.
    auto* canvas = lock->AddComponent<CrackCodeCanvas>();
    for (const char* missing : {"CrackCodeCanvas.Awake: missing child 'inputnumbers'",
                                "CrackCodeCanvas.Awake: missing child 'DeleteButton'",
                                "CrackCodeCanvas.Awake: missing child 'ResetButton'",
                                "NumberButton.Awake: key 'Button_x' has no number after \"Button_\""})
        EXPECT_EQ(log.Count(missing), 1) << missing;
    ASSERT_NE(canvas->canvasGroup(), nullptr) << "a canvas group is added when the template has none";
    EXPECT_EQ(canvas->canvasGroup()->alpha(), 0);
    EXPECT_FALSE(canvas->canvasGroup()->interactable());
    EXPECT_EQ(line->transform()->localScale(), Vector3(0.5f)) << "the line undoes the parent's scale";
    EXPECT_FALSE(line->GetComponent<RawImage>()->enabled());

    std::vector<int> pressed;
    canvas->SetOnClickCallBack([&](int n) { pressed.push_back(n); });
    // The canvas starts out closed to input, so the group is opened before the keys are pressed.
    canvas->canvasGroup()->SetInteractable(true);
    for (Transform* key : keys->transform()->children()) key->gameObject()->GetComponent<Button>()->Press();
    EXPECT_EQ(pressed, (std::vector<int>{3, 12})) << "the key without a number stays silent";

    // Code digits without a fingerprint, and other characters, are passed over.
    canvas->ShowNumberFingers("1x95");
    auto* f0 = prints->transform()->GetChild(0)->gameObject()->GetComponent<Image>();
    auto* f1 = prints->transform()->GetChild(1)->gameObject()->GetComponent<Image>();
    EXPECT_FALSE(f0->enabled());
    EXPECT_TRUE(f1->enabled());
    EXPECT_EQ(f1->color().a, 1);
    // The 9 has no fingerprint but still takes up its turn, so the 1 starts after 1.5 s. It is
    // clear after 60 frames, at 1 s, and full after 120, at 2 s.
    canvas->FlashNumberFingers("91");
    EXPECT_EQ(f1->color().a, 0) << "digit 1 flashes second, from nothing";
    Frames(60);
    EXPECT_EQ(f1->color().a, 0) << "not before 1.5 s";
    Frames(60);
    EXPECT_EQ(f1->color().a, 1);
    canvas->HideNumberFingers("19");
    // Without the 'inputnumbers' child there is nowhere to put the 5, so the input read back stays
    // empty.
    canvas->SetNumerText(5, 0);
    EXPECT_EQ(canvas->GetInputNumbers(), "");
}

TEST_F(LockChargeScanTest, TheChargeBandsChangeAtExactlyTwentyAndEightyAndThePercentageHasOneDecimal) {
    GameObject* screen = GameObject::Create("ChargeScreen", stage->transform());
    for (const char* name : {"valuetext", "valuetext_up", "chongdian"})
        GameObject::Create(name, screen->transform())->AddComponent<Text>();
    GameObject::Create("dianchi", screen->transform());
    auto* canvas = screen->AddComponent<PhoneChargeCanvas>();
    // The starting text has no decimal; those written by `SetValue` have one.
    EXPECT_EQ(canvas->m_valueText->text(), "100%");
    const Color red(0xf0 / 255.0f, 0x30 / 255.0f, 0x2e / 255.0f), orange(1, 0x8f / 255.0f, 0x29 / 255.0f),
        green(0x02 / 255.0f, 0xee / 255.0f, 0x04 / 255.0f);
    // The band follows the raw value and not the rounded text: 79.99 is shown as "80.0%" but stays
    // orange. Each limit belongs to the upper band, so 20 is already orange and 80 already green.
    struct Case {
        float value;
        const char* shown;
        Color band;
    } cases[] = {{0, "0.0%", red},      {7, "7.0%", red},         {19.94f, "19.9%", red},
                 {20, "20.0%", orange}, {37.5f, "37.5%", orange}, {79.99f, "80.0%", orange},
                 {80, "80.0%", green},  {100, "100.0%", green}};
    auto* tint = screen->transform()->Find("chongdian")->gameObject()->GetComponent<Text>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        canvas->SetValue(c.value);
        EXPECT_EQ(canvas->m_valueTextup->text(), c.shown);
        EXPECT_EQ(canvas->m_valueColor, c.band);
        EXPECT_EQ(tint->color(), c.band) << "the charging animation is tinted";
    }
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
