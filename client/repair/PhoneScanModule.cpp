/*
 * Runs a timed scan as a chain of tween completions: ReadyScan makes three copies and slides the
 * scanner in, ScanPhone starts the sweep and the glow, and ScanComplete clears up and reports to
 * the scripts. m_step follows the chain, and each completion goes through Alive, so it does
 * nothing once the module is gone.
 */
#include "repair/PhoneScanModule.h"

#include "engine/assets/ComponentFields.h"
#include "repair/LuaModule.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

PhoneScanModule::~PhoneScanModule() = default;

void PhoneScanModule::Awake() {
    m_phoneBack = transform()->Find("Phone_back");
}

void PhoneScanModule::OnDestroy() {
    DestroyCopy(m_scanner);
    DestroyCopy(m_focuslight);
    DestroyCopy(m_scanline);
}

void PhoneScanModule::ReadyScan(const std::string& scannerPath, const std::string& focuslightPath,
                                const std::string& phonelinePath) {
    Transform* back = m_phoneBack.get();
    if (!back) return LogMissing("ReadyScan", "child", "Phone_back");
    // The three templates are loaded before the old copies go, so a failed load leaves an earlier
    // set untouched. The chain stops at the first missing one and logs only that.
    Object* scanner = Template("ReadyScan", scannerPath);
    Object* focus = scanner ? Template("ReadyScan", focuslightPath) : nullptr;
    Object* line = focus ? Template("ReadyScan", phonelinePath) : nullptr;
    if (!line) return;
    DestroyCopy(m_scanner);
    DestroyCopy(m_focuslight);
    DestroyCopy(m_scanline);
    m_scanner = Copy(scanner, transform());
    m_focuslight = Copy(focus, back);
    m_focuslight->SetActive(false);
    m_scanline = Copy(line, back);
    m_scanlineRender = m_scanline->GetComponent<MeshRenderer>();
    m_scanline->SetActive(false);
    tween::DOLocalMoveX(m_scanner->transform(), 0, 0.5f)->OnComplete(Alive([this] {
        m_step = SCAN_STEP;
        ScanPhone();
    }));
}

void PhoneScanModule::ScanPhone() {
    if (GameObject* focus = m_focuslight.get()) focus->SetActive(true);
    MeshRenderer* renderer = m_scanlineRender.get();
    if (Material* material = renderer ? renderer->material() : nullptr) {
        m_scanline->SetActive(true);
        Color c = material->color();
        c.a = 0;
        material->SetColor(c);
        // Two yoyo loops of 1.5 s fade the line in and out in 3 s, the same time the scanner takes
        // to local y -1.5 and back.
        tween::DOFade(material, 1.0f, 1.5f)->SetLoops(2, tween::LoopType::Yoyo);
    }
    GameObject* scanner = m_scanner.get();
    if (!scanner) return LogMissing("ScanPhone", "object", "scanner");
    tween::DOLocalMoveY(scanner->transform(), -1.5f, 1.5f)
        ->SetLoops(2, tween::LoopType::Yoyo)
        ->OnComplete(Alive([this] { ScanComplete(); }));
}

void PhoneScanModule::ScanComplete() {
    if (m_scanlineRender)
        if (GameObject* line = m_scanline.get()) line->SetActive(false);
    DestroyCopy(m_scanner);
    DestroyCopy(m_focuslight);
    // The step changes before the word goes out, because the callback runs synchronously and may
    // read the step.
    m_step = END_STEP;
    LuaCallBack("ScanOK");
}

VORNIX_REGISTER_COMPONENT(PhoneScanModule, .Field("m_step", &PhoneScanModule::m_step));
VORNIX_LUA_MODULE(PhoneScanModule);

}  // namespace client
