// Scanning: the scanner slides in over the phone's back, the focus light and the glowing
// scan line appear, the scanner sweeps down and back once, then "ScanOK". It takes no input.
#pragma once

#include <string>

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

    PhoneScanModule() : RepairModule("PhoneScanModule") {}
    PhoneScanModule(const PhoneScanModule&) = default;
    ~PhoneScanModule() override;

    // The scanner under the phone slides to local x 0 (0.5 s), then the scan (3 s), then "ScanOK".
    void ReadyScan(const std::string& scannerPath, const std::string& focuslightPath, const std::string& phonelinePath);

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
