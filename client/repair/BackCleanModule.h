// Back cleaning: a dirt layer goes on the back cover and the player scrubs it off with the
// brush, whose decal painter erases where the moving brush stands; dust rises with a heavy
// haptic pulse while the dirt keeps shrinking (docs/repair.md).
#pragma once

#include <array>
#include <string>
#include <utility>

#include "engine/particles/ParticleSystem.h"
#include "paint/DecalPainter.h"
#include "repair/CleanModule.h"

namespace client {

class BackCleanModule : public CleanModule {
public:
    enum ModuleStep {
        START_STEP = 0,
        BACKREADY_STEP = 1,
        BACK_STEP = 2,
        BACKOK_STEP = 3,
        END_STEP = 4,
    };
    static constexpr std::pair<const char*, ModuleStep> kModuleStepNames[] = {
        {"START_STEP", START_STEP}, {"BACKREADY_STEP", BACKREADY_STEP},
        {"BACK_STEP", BACK_STEP},   {"BACKOK_STEP", BACKOK_STEP},
        {"END_STEP", END_STEP},
    };

    // The module's Lua members (its callback and step: bindings/RepairBindings.cpp).
    template <class M>
    static void Describe(M& m) {
        m.Enum("ModuleStep", kModuleStepNames)
            .Method("ReadyCleanBack", &BackCleanModule::ReadyCleanBack)
            .Method("ReadyBackPainter", &BackCleanModule::ReadyBackPainter)
            .Method("CompleteBackClean", &BackCleanModule::CompleteBackClean);
    }
    // `m_cleanValue` from the brush's arrival until the first measurement.
    static constexpr float kNotMeasured = 100;

    BackCleanModule() : CleanModule("BackCleanModule") {}
    BackCleanModule(const BackCleanModule&) = default;
    ~BackCleanModule() override;

    void ReadyCleanBack(const std::string& dirtycubePath);
    void ReadyBackPainter(const std::string& backPainterPath);
    void CompleteBackClean();

    engine::Ref<engine::Transform> m_phoneBack;
    engine::Ref<engine::GameObject> m_dirtyCube;
    engine::Ref<engine::GameObject> m_backPainter;
    engine::Ref<paint::DecalPainter> m_backPainterDecal;
    engine::Ref<engine::ParticleSystem> m_fenParticle;

protected:
    void Awake() override;
    void Update() override { RunStep(this, kSteps); }

private:
    void UpdateBack();
    void UpdateCleanBack();
    void UpdateBackPainter();

    static constexpr std::array<void (BackCleanModule::*)(), 4> kSteps{
        nullptr, nullptr, &BackCleanModule::UpdateBack, &BackCleanModule::UpdateBack};
};

}  // namespace client
