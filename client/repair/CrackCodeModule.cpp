/*
 * Plays the code-cracking scene as chains of tweens, where a finished chain reports to the scripts
 * through LuaCallBack and the scripts then start the next stage. ReadyCrackCode has to come first,
 * because it creates the lock canvas that the later stages look up. ReadyShowFingers stores the
 * code in m_numbers, which the flashing, the replay and the check of the typed digits read
 * afterwards. ReadyInputNumbers opens the pad, and from then on its clicks drive m_inputidx until
 * the line is full and the result goes to the scripts.
 */
#include "repair/CrackCodeModule.h"

#include <fmt/format.h>

#include <algorithm>

#include "assets/AssetBundleManager.h"
#include "audio/VibrationController.h"
#include "engine/assets/ComponentFields.h"
#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "repair/LuaModule.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

CrackCodeModule::~CrackCodeModule() = default;

void CrackCodeModule::Awake() {
    m_phoneScreen = transform()->Find("Phone_screen");
}

void CrackCodeModule::OnDestroy() {
    if (CrackCodeCanvas* lock = m_crackCodeCanvas.get()) Destroy(lock->gameObject());
    m_crackCodeCanvas.Reset();
    DestroyCopy(m_handuv);
}

void CrackCodeModule::ReadyCrackCode(const std::string& canvasPath, const std::string& crackPath) {
    m_step = START_STEP;
    Transform* screen = m_phoneScreen.get();
    if (!screen) return LogMissing("ReadyCrackCode", "child", "Phone_screen");
    // Both templates are resolved before anything is created, so a failed load leaves an earlier
    // screen in place, with the step already back at START_STEP.
    Object* canvasTemplate = Template("ReadyCrackCode", canvasPath);
    Object* lockTemplate = canvasTemplate ? Template("ReadyCrackCode", crackPath) : nullptr;
    if (!lockTemplate) return;
    GameObject* screenCanvas = Copy(canvasTemplate, screen);
    // The new canvas must prove it has its overlayer before the old one is destroyed; otherwise
    // only the new copy is thrown away.
    Transform* overlayer = screenCanvas->transform()->Find("mask/overlayer");
    if (!overlayer) {
        Destroy(screenCanvas);
        return LogMissing("ReadyCrackCode", "child", "mask/overlayer");
    }
    // A second call replaces the screen of the first.
    if (GameObject* old = m_screenCanvas.get()) Destroy(old);
    m_screenCanvas = screenCanvas;
    GameObject* lock = Copy(lockTemplate, overlayer);
    auto* canvas = lock->AddComponent<CrackCodeCanvas>();
    m_crackCodeCanvas = canvas;
    // The canvas keeps this callback, so it holds a Ref instead of a bare this: a click that
    // arrives after the module is gone does nothing.
    canvas->SetOnClickCallBack([self = Ref<CrackCodeModule>(this)](int number) {
        if (CrackCodeModule* m = self.get()) m->OnClickNumberBtn(number);
    });
    CanvasGroup* group = canvas->canvasGroup();
    // The group can be destroyed during the fade, so getter and setter check it; without a group
    // the getter answers 1, the end value.
    tween::DOFloat([g = Ref<CanvasGroup>(group)] { return g ? g->alpha() : 1.0f; },
                   [g = Ref<CanvasGroup>(group)](float a) {
                       if (g) g->SetAlpha(a);
                   },
                   1.0f, 0.5f, group)
        ->OnComplete(Alive([this] {
            // The step changes before the callback, so a script that reads it there already sees
            // READY_STEP.
            m_step = READY_STEP;
            LuaCallBack("ReadyCrackCode");
        }));
}

void CrackCodeModule::ReadyShowFingers(const std::string& numbers, const std::string& handuvPath) {
    // The empty check is needed because all_of answers true for an empty string.
    if (numbers.empty() ||
        !std::all_of(numbers.begin(), numbers.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        Debug::LogError(fmt::format(
            "CrackCodeModule.ReadyShowFingers: the code '{}' is not a string of digits", numbers));
        return;
    }
    if (!m_crackCodeCanvas) return LogMissing("ReadyShowFingers", "object", "CrackCodeCanvas");
    Object* handTemplate = Template("ReadyShowFingers", handuvPath);
    if (!handTemplate) return;
    // The code is stored only after the checks above have passed, so a refused call keeps the
    // previous code and hand.
    m_numbers = numbers;
    DestroyCopy(m_handuv);
    m_handuv = Copy(handTemplate, ToolParent());
    ShowFingerPrints();
}

void CrackCodeModule::ShowFingerPrints() {
    m_step = SHOWFINGER_STEP;
    CloseLight();
    tween::DOLocalMoveX(m_handuv->transform(), 0, 0.5f)->OnComplete(Alive([this] {
        if (!m_handuv) return;
        if (CrackCodeCanvas* canvas = m_crackCodeCanvas.get()) canvas->ShowNumberFingers(m_numbers);
        tween::DOLocalMoveZ(m_handuv->transform(), -1, 4)->OnComplete(Alive([this] {
            if (!m_handuv) return;
            tween::DOLocalMoveZ(m_handuv->transform(), -3, 0.5f)->OnComplete(Alive([this] {
                FlashFingerPrints();
            }));
        }));
    }));
}

void CrackCodeModule::FlashFingerPrints() {
    CrackCodeCanvas* canvas = m_crackCodeCanvas.get();
    if (!canvas) return LogMissing("FlashFingerPrints", "object", "CrackCodeCanvas");
    canvas->FlashNumberFingers(m_numbers);
    // The flash takes 1.5 s a digit and one more second; a timer on the module's object.
    float seconds = float(m_numbers.size()) * 1.5f + 1.0f;
    // Getter and setter do nothing, so this tween only measures time: a code of four digits waits
    // 4 * 1.5 + 1 = 7 s before the light returns.
    tween::DOFloat([] { return 0.0f; }, [](float) {}, 1.0f, seconds, gameObject())->OnComplete(Alive([this] {
        OpenLight();
        if (CrackCodeCanvas* c = m_crackCodeCanvas.get()) c->HideNumberFingers(m_numbers);
        LuaCallBack("ShowFingersEnd");
    }));
}

// The earlier intensity is not remembered: CloseLight goes to 0.2 and OpenLight to 0.85, whatever
// the scene started with.
void CrackCodeModule::TweenLight(float intensity) {
    Light* light = FindObjectOfType<Light>();
    if (!light) return;
    tween::Kill(light);  // a dim still running gives way to the way back, and the other way round
    tween::DOIntensity(light, intensity, 0.5f);
}

// Replays the flash for the code of the last ReadyShowFingers, without the hand and without
// changing the step.
void CrackCodeModule::ReShowFingerPrints() {
    CrackCodeCanvas* canvas = m_crackCodeCanvas.get();
    if (!canvas) return LogMissing("ReShowFingerPrints", "object", "CrackCodeCanvas");
    canvas->ResetNumberTexts();
    CloseLight();
    FlashFingerPrints();
}

void CrackCodeModule::ReadyInputNumbers() {
    CrackCodeCanvas* canvas = m_crackCodeCanvas.get();
    if (!canvas) return LogMissing("ReadyInputNumbers", "object", "CrackCodeCanvas");
    m_step = INPUTNUMBERS_STEP;
    // OnClickNumberBtn switches the pad off once a line is full, so another attempt has to come
    // through here.
    canvas->canvasGroup()->SetInteractable(true);
    m_inputidx = 0;
    canvas->ResetNumberTexts();
    LuaCallBack("ReadyInputNumbers");
}

// m_inputidx is the next free slot and stays between 0 and the code's length. The value 100 clears
// the line, -1 takes back the last digit, and other values are typed in.
void CrackCodeModule::OnClickNumberBtn(int number) {
    CrackCodeCanvas* canvas = m_crackCodeCanvas.get();
    if (!canvas) return;
    if (number == 100) {
        canvas->ResetNumberTexts();
        m_inputidx = 0;
        return;
    }
    if (number == -1) {
        // The index drops before the slot is cleared: with three digits typed, slot 2 is emptied
        // and becomes the next free one.
        if (m_inputidx > 0) canvas->SetNumerText(-1, --m_inputidx);
        return;
    }
    const int length = int(m_numbers.size());
    if (m_inputidx >= length) return;
    canvas->SetNumerText(number, m_inputidx++);
    // For a code of four digits, the fourth click fills slot 3, raises the index to 4 and so goes
    // on to the comparison.
    if (m_inputidx < length) return;
    std::string input = canvas->GetInputNumbers();
    // The pad is locked before the result is reported, so a script that calls ReadyInputNumbers
    // from the callback does not have its unlocking undone.
    canvas->canvasGroup()->SetInteractable(false);
    if (input == m_numbers) {
        VibrationController::Instance()->HapticSuccess();
        LuaCallBack("NumberInputOK");
    } else {
        VibrationController::Instance()->HapticFailure();
        LuaCallBack("NumberInputError");
    }
}

void CrackCodeModule::CrackCodeEnd() {
    if (CrackCodeCanvas* lock = m_crackCodeCanvas.get()) Destroy(lock->gameObject());
    // Clearing the reference right away makes later calls find no canvas. The callback below is
    // sent even when there was no lock screen to remove.
    m_crackCodeCanvas.Reset();
    LuaCallBack("CrackCodeOK");
}

void CrackCodeModule::ShowWallPaper(const std::string& wallpaperPath, Transform* phonetransform) {
    Transform* clean = phonetransform ? phonetransform->Find("Phone_screen/cleanscreen") : nullptr;
    auto* renderer = clean ? clean->gameObject()->GetComponent<MeshRenderer>() : nullptr;
    Material* material = renderer ? renderer->material() : nullptr;
    if (!material) return;
    auto* wallpaper = AssetBundleManager::Instance()->LoadAsset<Texture>(wallpaperPath);
    if (!wallpaper)
        Debug::LogError(fmt::format("CrackCodeModule.ShowWallPaper: missing texture '{}'", wallpaperPath));
    material->SetMainTexture(wallpaper);
    // The colour starts fully transparent before the tween, so the new texture does not show at
    // full strength first.
    material->SetColor(Color(0, 0, 0, 0));
    tween::DOColor(material, Color::white(), 0.5f);
}

VORNIX_REGISTER_COMPONENT(CrackCodeModule, .Field("m_step", &CrackCodeModule::m_step));
VORNIX_LUA_MODULE(CrackCodeModule);

}  // namespace client
