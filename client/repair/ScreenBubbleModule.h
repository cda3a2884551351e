// Pressing out the bubbles under a laid glass film: switches the film's bubbles on and hands
// every report of the film ("BubblePush", "BubbleKilled", "BubbleAllKilled") to the scripts
// unchanged, in order (docs/repair.md).
#pragma once

#include <utility>

#include "repair/PhoneGlassFilm.h"
#include "repair/RepairModule.h"

namespace client {

class ScreenBubbleModule : public RepairModule {
public:
    enum ModuleStep { START_STEP = 0, BUBBLE_STEP = 1, END_STEP = 2 };
    static constexpr std::pair<const char*, ModuleStep> kModuleStepNames[] = {
        {"START_STEP", START_STEP},
        {"BUBBLE_STEP", BUBBLE_STEP},
        {"END_STEP", END_STEP},
    };

    // The module's Lua members (its callback and step: bindings/RepairBindings.cpp).
    template <class M>
    static void Describe(M& m) {
        m.Enum("ModuleStep", kModuleStepNames)
            .Method("ReadyCleanBubbles", &ScreenBubbleModule::ReadyCleanBubbles)
            .Property("m_phoneGlassFilm", [](ScreenBubbleModule& c) { return c.m_phoneGlassFilm.get(); });
    }

    ScreenBubbleModule() : RepairModule("ScreenBubbleModule") {}
    ScreenBubbleModule(const ScreenBubbleModule&) = default;
    ~ScreenBubbleModule() override;

    void ReadyCleanBubbles();

    engine::Ref<PhoneGlassFilm> m_phoneGlassFilm;
    engine::Ref<engine::Transform> m_glassFilmTrans;

protected:
    void Awake() override;

private:
    void OnBubblesUpdate(const std::string& param);
    bool m_subscribed = false;
};

}  // namespace client
