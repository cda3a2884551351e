// The cleaning modules' measured fraction, on a real paint surface and change counter:
// a step ends only below 0.05, a counter with no texels gives 0 (and ends the step), the
// step after "SparyScreenOK" no longer measures, and the back module's value never rises,
// its first measurement raising no dust while each later fall does (with a heavy pulse).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/particles/ParticleSystem.h"
#include "haptics/Haptics.h"
#include "paint/ChangeCounter.h"
#include "paint/PaintSurface.h"
#include "repair/BackCleanModule.h"
#include "repair/PhoneCleanModule.h"
#include "repair/ScreenCleanModule.h"
#include "support/StageTestSupport.h"

using namespace client;
using namespace engine;

namespace {

class CleanModuleTest : public stagetest::StageTest {
public:
    void SetUp() override {
        StageTest::SetUp();
        haptics::Haptics::SetBackend(recorder);
        auto* s = GameObject::Create("Surface")->AddComponent<paint::PaintSurface>();
        s->width = s->height = 100;
        surface = s;
        counter = s->gameObject()->AddComponent<paint::ChangeCounter>();
        counter->SetReferenceColor(Color::white());  // the surface starts white: nothing differs
    }
    void TearDown() override {
        haptics::Haptics::SetBackend(nullptr);
        StageTest::TearDown();
    }
    // The first `n` texels (row by row) black, the others white: `n` differ from the reference.
    void Differing(int n) {
        std::vector<Color32> px(100 * 100, Color32{255, 255, 255, 255});
        std::fill_n(px.begin(), n, Color32{0, 0, 0, 255});
        surface->texture()->SetPixels32(std::move(px));
        counter->Recount();
    }
    template <class M>
    M* Module(int step, float value) {
        auto* m = GameObject::Create("Phone")->AddComponent<M>();
        m->InitCallBack([this](std::string w) { words.push_back(std::move(w)); });
        m->m_step = step;
        m->m_cleanValue = value;
        m->m_cleanChangeCounter = counter;
        return m;
    }

    std::shared_ptr<haptics::RecordingBackend> recorder = std::make_shared<haptics::RecordingBackend>();
    paint::PaintSurface* surface = nullptr;
    paint::ChangeCounter* counter = nullptr;
    std::vector<std::string> words;
};

TEST_F(CleanModuleTest, AStepEndsBelowFivePercentAndACounterWithoutTexelsGivesZero) {
    struct Case {
        const char* what;
        int differing;  // of 10,000 texels
        bool noTexels;  // a mask that keeps none
        bool ends;
        float value;
    } cases[] = {{"exactly 0.05", 500, false, false, 0.05f},
                 {"0.0499", 499, false, true, 0.0499f},
                 {"total 0", 0, true, true, 0.0f}};
    struct Kind {
        const char* name;
        std::function<CleanModule*(CleanModuleTest&)> make;
        int measuring, next;
        const char* word;
    } kinds[] = {
        {"spray",
         [](CleanModuleTest& t) { return t.Module<PhoneCleanModule>(PhoneCleanModule::SPARY_STEP, 0); },
         PhoneCleanModule::SPARY_STEP, PhoneCleanModule::SPARYOK_STEP, "SparyScreenOK"},
        {"foam",
         [](CleanModuleTest& t) { return t.Module<PhoneCleanModule>(PhoneCleanModule::CLEAN_STEP, 0); },
         PhoneCleanModule::CLEAN_STEP, PhoneCleanModule::CLEANOK_STEP, "CleanScreenOK"},
        {"screen",
         [](CleanModuleTest& t) { return t.Module<ScreenCleanModule>(ScreenCleanModule::CLEAN_STEP, 0); },
         ScreenCleanModule::CLEAN_STEP, ScreenCleanModule::END_STEP, "CleanOK"},
        {"back",
         [](CleanModuleTest& t) {
             return t.Module<BackCleanModule>(BackCleanModule::BACK_STEP, BackCleanModule::kNotMeasured);
         },
         BackCleanModule::BACK_STEP, BackCleanModule::BACKOK_STEP, "CleanBackOK"},
    };
    Texture2D none(1, 1, "keeps no texel");
    none.SetPixel32(0, 0, Color32{0, 0, 0, 255});
    for (const Case& c : cases) {
        counter->SetMask(c.noTexels ? &none : nullptr);
        Differing(c.differing);
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(c.what) + ", " + k.name);
            words.clear();
            CleanModule* m = k.make(*this);
            Frames(1);
            EXPECT_FLOAT_EQ(m->CleanValue(), c.value);
            EXPECT_EQ(m->Step(), c.ends ? k.next : k.measuring);
            EXPECT_EQ(words, c.ends ? std::vector<std::string>{k.word} : std::vector<std::string>{});
            Frames(1);
            EXPECT_EQ(words.size(), c.ends ? 1u : 0u) << "the word is sent once";
            DestroyImmediate(m->gameObject());
        }
    }
}

TEST_F(CleanModuleTest, AfterTheSprayIsDoneTheFractionIsNoLongerRead) {
    Differing(300);
    auto* m = Module<PhoneCleanModule>(PhoneCleanModule::SPARYOK_STEP, 0.04f);
    Frames(2);
    EXPECT_FLOAT_EQ(m->CleanValue(), 0.04f);
    EXPECT_EQ(m->Step(), PhoneCleanModule::SPARYOK_STEP);
    EXPECT_TRUE(words.empty());
}

TEST_F(CleanModuleTest, TheBackValueNeverRisesAndOnlyAFallAfterTheFirstMeasurementRaisesDust) {
    auto* m = Module<BackCleanModule>(BackCleanModule::BACK_STEP, BackCleanModule::kNotMeasured);
    auto* dust = GameObject::Create("Dust")->AddComponent<ParticleSystem>();
    m->m_fenParticle = dust;
    struct Frame {
        int differing;
        float value;
        bool dust;
        size_t pulses;
    } frames[] = {{6000, 0.6f, false, 0},  // the first measurement sets the level
                  {5000, 0.5f, true, 1},   // less dirt: dust and one heavy pulse
                  {4000, 0.4f, true, 1},   // still falling: the dust goes on, no new pulse
                  {4000, 0.4f, false, 1},  // no progress: the dust settles
                  {7000, 0.4f, false, 1},  // more dirt: the value does not rise
                  {300, 0.03f, true, 2}};  // below 0.05: "CleanBackOK", dust again
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.differing);
        Differing(f.differing);
        Frames(1);
        EXPECT_FLOAT_EQ(m->CleanValue(), f.value);
        EXPECT_EQ(dust->isPlaying(), f.dust);
        EXPECT_EQ(recorder->played.size(), f.pulses);
    }
    EXPECT_EQ(words, std::vector<std::string>{"CleanBackOK"});
    EXPECT_EQ(m->Step(), BackCleanModule::BACKOK_STEP);
    for (haptics::HapticTypes t : recorder->played) EXPECT_EQ(t, haptics::HapticTypes::HeavyImpact);
}

}  // namespace
