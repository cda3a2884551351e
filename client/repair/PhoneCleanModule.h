// Phone cleaning: the player sprays foam over the screen with the spray tool until the
// spray surface is covered, then wipes the foam layer off with the wiping tool; the scripts
// then swap in the clean screen (docs/repair.md).
#pragma once

#include <array>
#include <string>
#include <utility>

#include "engine/anim/Animator.h"
#include "engine/particles/ParticleSystem.h"
#include "repair/CleanModule.h"

namespace client {

class PhoneCleanModule : public CleanModule {
public:
    enum ModuleStep {
        START_STEP = 0,
        SPARY_STEP = 1,
        SPARYOK_STEP = 2,
        CLEANREAYD_STEP = 3,
        CLEAN_STEP = 4,
        CLEANOK_STEP = 5,
        END_STEP = 6,
    };
    static constexpr std::pair<const char*, ModuleStep> kModuleStepNames[] = {
        {"START_STEP", START_STEP},     {"SPARY_STEP", SPARY_STEP},
        {"SPARYOK_STEP", SPARYOK_STEP}, {"CLEANREAYD_STEP", CLEANREAYD_STEP},
        {"CLEAN_STEP", CLEAN_STEP},     {"CLEANOK_STEP", CLEANOK_STEP},
        {"END_STEP", END_STEP},
    };

    // The module's Lua members (its callback and step: bindings/RepairBindings.cpp).
    template <class M>
    static void Describe(M& m) {
        m.Enum("ModuleStep", kModuleStepNames)
            .Method("ReadySparyPainter", &PhoneCleanModule::ReadySparyPainter)
            .Method("ReadyCleanPainter", &PhoneCleanModule::ReadyCleanPainter)
            .Method("CompletePhoneClean", &PhoneCleanModule::CompletePhoneClean);
    }

    PhoneCleanModule() : CleanModule("PhoneCleanModule") {}
    PhoneCleanModule(const PhoneCleanModule&) = default;
    ~PhoneCleanModule() override;

    void ReadySparyPainter(const std::string& painterPath);
    void ReadyCleanPainter(const std::string& painterPath, const std::string& screenPath);
    void CompletePhoneClean(const std::string& cleanScreenPath);

    engine::Ref<engine::Transform> m_phoneScreen;
    engine::Ref<engine::GameObject> m_sparyScreen;
    engine::Ref<engine::GameObject> m_paomoScreen;
    engine::Ref<engine::GameObject> m_paomoPainter;
    engine::Ref<engine::GameObject> m_cleanPainter;
    engine::Ref<paint::ScreenPainter> m_cleanScreenPainter;
    engine::Ref<engine::ParticleSystem> m_toggleParticles;
    engine::Ref<engine::Animator> m_paomoAnimator;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override { RunStep(this, kSteps); }

private:
    void UpdateSparyScreen();
    void UpdateCleanScreen();

    static constexpr std::array<void (PhoneCleanModule::*)(), 5> kSteps{
        nullptr, &PhoneCleanModule::UpdateSparyScreen, &PhoneCleanModule::UpdateSparyScreen, nullptr,
        &PhoneCleanModule::UpdateCleanScreen};
};

}  // namespace client
