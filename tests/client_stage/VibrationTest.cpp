/*
 * Puts a recording backend under the haptics layer and checks which patterns the vibration
 * controller plays and when it sets up and releases the kit. Instance() creates the controller on
 * demand, and the recorder's counters show how often the kit was started and let go. Destruction
 * is followed by one frame before the release is checked. The last test swaps the recorder for the
 * default backend and reads the log instead.
 */
#include "audio/VibrationController.h"
#include "haptics/Haptics.h"
#include "support/EngineFixture.h"

using client::VibrationController;
using haptics::HapticTypes;

namespace {

class VibrationTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        rec = std::make_shared<haptics::RecordingBackend>();
        haptics::Haptics::SetBackend(rec);
    }
    void TearDown() override {
        // The base teardown goes first, so a release it causes still reaches the recorder;
        // afterwards the default backend is put back for other tests.
        EngineTest::TearDown();
        haptics::Haptics::SetBackend(nullptr);
    }
    // Shared with the haptics layer, so the counters can still be read after a controller is gone.
    std::shared_ptr<haptics::RecordingBackend> rec;
};

TEST_F(VibrationTest, PlaysTheKitsPatternsWhileOn) {
    VibrationController* v = VibrationController::Instance();
    EXPECT_EQ(rec->initializeCount, 1);
    EXPECT_TRUE(v->vibrate());
    v->HapticLightImpact();
    v->HapticHeavyImpact();
    v->HapticSuccess();
    v->HapticFailure();
    EXPECT_EQ(rec->played, (std::vector<HapticTypes>{HapticTypes::LightImpact, HapticTypes::HeavyImpact,
                                                     HapticTypes::Warning, HapticTypes::Failure}))
        << "success plays the warning pattern";
    // Emptied so that the check below sees only what is played while vibration is off.
    rec->played.clear();
    v->SetVibrate(false);
    v->HapticLightImpact();
    v->HapticHeavyImpact();
    v->HapticSuccess();
    v->HapticFailure();
    EXPECT_TRUE(rec->played.empty());
    v->DestroySelf();
    Frames(1);
    EXPECT_EQ(rec->releaseCount, 1);
    EXPECT_FALSE(haptics::Haptics::isInitialized());
}

TEST_F(VibrationTest, OnlyTheLiveInstanceReleasesTheKit) {
    VibrationController* live = VibrationController::Instance();
    auto* second = engine::GameObject::Create("Second")->AddComponent<VibrationController>();
    EXPECT_EQ(VibrationController::Instance(), live);
    engine::Destroy(second->gameObject());
    Frames(1);
    // The second controller neither started the kit again nor released it on its way out, because
    // it never became the instance.
    EXPECT_EQ(rec->initializeCount, 1);
    EXPECT_EQ(rec->releaseCount, 0);
    EXPECT_TRUE(haptics::Haptics::isInitialized());
    live->HapticFailure();
    EXPECT_EQ(rec->played, std::vector<HapticTypes>{HapticTypes::Failure});
    engine::Destroy(live->gameObject());
    Frames(1);
    EXPECT_EQ(rec->releaseCount, 1);

    // The service ended while a placed controller takes over: the kit stays until that one goes.
    VibrationController* first = VibrationController::Instance();
    auto* placed = engine::GameObject::Create("Placed")->AddComponent<VibrationController>();
    first->DestroySelf();
    // Checked before a frame runs: the handover happens within DestroySelf, so the kit is never
    // left without an owner.
    EXPECT_EQ(VibrationController::Instance(), placed);
    Frames(1);
    EXPECT_TRUE(haptics::Haptics::isInitialized());
    engine::Destroy(placed->gameObject());
    Frames(1);
    // One release came from `live` and one from `placed`; `first` gave up its place without
    // releasing.
    EXPECT_EQ(rec->releaseCount, 2);
    EXPECT_FALSE(haptics::Haptics::isInitialized());
}

TEST_F(VibrationTest, TheLinuxBackendLogsEachPattern) {
    // A null backend selects the default one, which writes each pattern to the log.
    haptics::Haptics::SetBackend(nullptr);
    haptics::Haptics::Play(HapticTypes::Warning);
    EXPECT_TRUE(log.Contains("Haptics: warning (30 ms at 0.7, 60 ms pause, 30 ms at 0.7)"));
    // The patterns are looked up by the enum's value, so each entry must carry the type of its own
    // position, 0 to 6.
    for (int t = 0; t < 7; ++t) {
        const auto& p = haptics::PatternOf(HapticTypes(t));
        EXPECT_EQ(p.type, HapticTypes(t));
        EXPECT_GT(p.totalMilliseconds(), 0);
    }
}

}  // namespace
