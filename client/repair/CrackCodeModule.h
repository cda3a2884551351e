// Lock-code cracking: the lock screen fades in on the phone's screen; in a dimmed room the
// lamp hand sweeps over it with a scan line and the code's fingerprints light up, then flash
// in the code's order; the player types the code on the pad and hears a success or failure
// haptic. The scripts decide what follows (docs/repair.md).
#pragma once

#include <string>
#include <utility>

#include "repair/CrackCodeCanvas.h"
#include "repair/RepairModule.h"

namespace client {

class CrackCodeModule : public RepairModule {
public:
    enum ModuleStep {
        START_STEP = 0,
        READY_STEP = 1,         // the lock screen is shown
        SHOWFINGER_STEP = 2,    // the fingerprint show runs
        INPUTNUMBERS_STEP = 3,  // the pad takes input
        END_STEP = 4,           // never entered
    };
    static constexpr std::pair<const char*, ModuleStep> kModuleStepNames[] = {
        {"START_STEP", START_STEP},
        {"READY_STEP", READY_STEP},
        {"SHOWFINGER_STEP", SHOWFINGER_STEP},
        {"INPUTNUMBERS_STEP", INPUTNUMBERS_STEP},
        {"END_STEP", END_STEP},
    };

    // The module's Lua members (its callback and step: bindings/RepairBindings.cpp).
    template <class M>
    static void Describe(M& m) {
        m.Enum("ModuleStep", kModuleStepNames)
            .Method("ReadyCrackCode", &CrackCodeModule::ReadyCrackCode)
            .Method("ReadyShowFingers", &CrackCodeModule::ReadyShowFingers)
            .Method("ReShowFingerPrints", &CrackCodeModule::ReShowFingerPrints)
            .Method("ReadyInputNumbers", &CrackCodeModule::ReadyInputNumbers)
            .Method("CrackCodeEnd", &CrackCodeModule::CrackCodeEnd)
            .Static("ShowWallPaper", &CrackCodeModule::ShowWallPaper)
            .Property("m_numbers", [](CrackCodeModule& c) { return c.m_numbers; })
            .Property("m_inputidx", [](CrackCodeModule& c) { return c.m_inputidx; })
            .Property("m_crackCodeCanvas", [](CrackCodeModule& c) { return c.m_crackCodeCanvas.get(); })
            .Property("m_handuv", [](CrackCodeModule& c) { return c.m_handuv.get(); })
            .Property("m_screenCanvas", [](CrackCodeModule& c) { return c.m_screenCanvas.get(); });
    }

    CrackCodeModule() : RepairModule("CrackCodeModule") {}
    CrackCodeModule(const CrackCodeModule&) = default;
    ~CrackCodeModule() override;

    // The screen canvas under the phone's screen, the lock screen in its "mask/overlayer";
    // it fades in (0.5 s), then "ReadyCrackCode".
    void ReadyCrackCode(const std::string& canvasPath, const std::string& crackPath);
    // The light dims, the lamp hand comes in and sweeps, the code's fingerprints light up and
    // flash in order, the light comes back, then "ShowFingersEnd". `numbers` must be a
    // non-empty string of digits (else one error line and nothing happens).
    void ReadyShowFingers(const std::string& numbers, const std::string& handuvPath);
    // The slots show "-", the light dims and the fingerprints flash again, then "ShowFingersEnd".
    void ReShowFingerPrints();
    // The pad takes input from an empty line, then "ReadyInputNumbers".
    void ReadyInputNumbers();
    // The lock screen goes, then "CrackCodeOK" (the screen canvas stays).
    void CrackCodeEnd();
    // Fades `wallpaperPath` in on the phone's clean screen ("Phone_screen/cleanscreen");
    // nothing when the phone has none, or it has no material.
    static void ShowWallPaper(const std::string& wallpaperPath, engine::Transform* phonetransform);

    engine::Ref<engine::GameObject> m_screenCanvas;
    engine::Ref<CrackCodeCanvas> m_crackCodeCanvas;
    engine::Ref<engine::Transform> m_phoneScreen;
    engine::Ref<engine::GameObject> m_handuv;
    std::string m_numbers;
    int m_inputidx = 0;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ShowFingerPrints();
    void FlashFingerPrints();
    void CloseLight() { TweenLight(0.2f); }
    void OpenLight() { TweenLight(0.85f); }
    // The scene's first light moves to `intensity` in 0.5 s (nothing without a light).
    static void TweenLight(float intensity);
    void OnClickNumberBtn(int number);
};

}  // namespace client
