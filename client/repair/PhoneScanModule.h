// Scanning: the scanner slides in over the phone's back, the focus light and the glowing
// scan line appear, the scanner sweeps down and back once, then "ScanOK". It takes no input.
#pragma once

#include <string>
#include <utility>

#include "engine/render/MeshRenderer.h"
#include "repair/RepairModule.h"

namespace client {

class PhoneScanModule : public RepairModule {
public:
    enum ModuleStep {
        START_STEP = 0,
        SCAN_STEP = 1,  // the sweep runs
        END_STEP = 2,
    };
    static constexpr std::pair<const char*, ModuleStep> kModuleStepNames[] = {
        {"START_STEP", START_STEP},
        {"SCAN_STEP", SCAN_STEP},
        {"END_STEP", END_STEP},
    };

    // The module's Lua members (its callback and step: bindings/RepairBindings.cpp).
    template <class M>
    static void Describe(M& m) {
        m.Enum("ModuleStep", kModuleStepNames)
            .Method("ReadyScan", &PhoneScanModule::ReadyScan)
            .Doc("Slides the scanner in, scans, then sends \"ScanOK\".")
            .Property("m_scanner", [](PhoneScanModule& c) { return c.m_scanner.get(); })
            .Property("m_focuslight", [](PhoneScanModule& c) { return c.m_focuslight.get(); })
            .Property("m_scanline", [](PhoneScanModule& c) { return c.m_scanline.get(); });
    }

    PhoneScanModule() : RepairModule("PhoneScanModule") {}
    PhoneScanModule(const PhoneScanModule&) = default;
    ~PhoneScanModule() override;

    // The scanner under the phone slides to local x 0 (0.5 s), then the scan (3 s), then "ScanOK".
    void ReadyScan(const std::string& scannerPath, const std::string& focuslightPath,
                   const std::string& phonelinePath);

    engine::Ref<engine::Transform> m_phoneBack;
    engine::Ref<engine::GameObject> m_focuslight;
    engine::Ref<engine::GameObject> m_scanline;
    engine::Ref<engine::MeshRenderer> m_scanlineRender;
    engine::Ref<engine::GameObject> m_scanner;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ScanPhone();
    void ScanComplete();
};

}  // namespace client
