// Screen cleaning: the player wipes the dirty screen with the wiping tool until its change
// counter measures it clean; the scripts then swap in the clean screen (docs/repair.md).
#pragma once

#include <array>
#include <string>
#include <utility>

#include "repair/CleanModule.h"

namespace client {

class ScreenCleanModule : public CleanModule {
public:
    enum ModuleStep {
        START_STEP = 0,
        CLEAN_STEP = 1,
        END_STEP = 2,
    };
    static constexpr std::pair<const char*, ModuleStep> kModuleStepNames[] = {
        {"START_STEP", START_STEP},
        {"CLEAN_STEP", CLEAN_STEP},
        {"END_STEP", END_STEP},
    };

    // The module's Lua members (its callback and step: bindings/RepairBindings.cpp).
    template <class M>
    static void Describe(M& m) {
        m.Enum("ModuleStep", kModuleStepNames)
            .Method("ReadyCleanPainter", &ScreenCleanModule::ReadyCleanPainter)
            .Method("ScreenCleanEnd", &ScreenCleanModule::ScreenCleanEnd);
    }

    ScreenCleanModule() : CleanModule("ScreenCleanModule") {}
    ScreenCleanModule(const ScreenCleanModule&) = default;
    ~ScreenCleanModule() override;

    void ReadyCleanPainter(const std::string& painterPath);
    void ScreenCleanEnd(const std::string& cleanScreenPath);

    engine::Ref<engine::Transform> m_phoneScreen;
    engine::Ref<engine::GameObject> m_cleanPainter;
    engine::Ref<paint::ScreenPainter> m_cleanScreenPainter;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override { RunStep(this, kSteps); }

private:
    void UpdateClean();

    static constexpr std::array<void (ScreenCleanModule::*)(), 2> kSteps{nullptr,
                                                                         &ScreenCleanModule::UpdateClean};
};

}  // namespace client
