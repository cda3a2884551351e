// The lock screen of the code puzzle: the pad's keys (NumberButton), the fingerprints on them
// (FingerPrint), the input slots and the scan line. Every key press goes to one callback:
// a digit key passes its digit, the delete key -1, the reset key 100.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/MonoBehaviour.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace client {

// A digit key: its digit is its object's name without "Button_" ("Button_7" gives 7).
class NumberButton : public engine::MonoBehaviour {
public:
    // The Lua members (the write-only OnClickCallBack: bindings/RepairBindings.cpp).
    template <class M>
    static void Describe(M& m) {
        m.Property("m_number", [](NumberButton& b) { return b.m_number; });
    }

    NumberButton() = default;
    NumberButton(const NumberButton&) = default;
    ~NumberButton() override;

    void SetOnClickCallBack(std::function<void(int)> callback) { m_clickCallBack = std::move(callback); }

    engine::Ref<engine::Button> m_button;
    int m_number = 0;

protected:
    void Awake() override;

private:
    std::function<void(int)> m_clickCallBack;
};

// A fingerprint image on a key: shown, flashed in and faded out in its own colour.
class FingerPrint : public engine::MonoBehaviour {
public:
    // The Lua members.
    template <class M>
    static void Describe(M& m) {
        m.Method("ShowFinger", &FingerPrint::ShowFinger)
            .Method("ShowFlash", &FingerPrint::ShowFlash)
            .Method("HideFinger", &FingerPrint::HideFinger)
            .Property("m_fingerColor", [](FingerPrint& f) { return f.m_fingerColor; });
    }

    FingerPrint() = default;
    FingerPrint(const FingerPrint&) = default;
    ~FingerPrint() override;

    // Full alpha, and the image on or off.
    void ShowFinger(bool bEnable);
    // Alpha 0 now, then up to 1 in 0.5 s after `delay` x 1.5 s; on/off is left as it is.
    void ShowFlash(float delay);
    // Alpha down to 0 in 0.5 s.
    void HideFinger();

    engine::Ref<engine::Image> m_fingerImage;
    engine::Color m_fingerColor = engine::Color::white();

protected:
    void Awake() override;

private:
    // The image in the remembered colour with `alpha`; none without an image.
    engine::Image* Colored(float alpha);
};

class CrackCodeCanvas : public engine::MonoBehaviour {
public:
    // The Lua members (the write-only OnClickCallBack: bindings/RepairBindings.cpp).
    template <class M>
    static void Describe(M& m) {
        m.Method("SetNumerText", &CrackCodeCanvas::SetNumerText)
            .Method("GetInputNumbers", &CrackCodeCanvas::GetInputNumbers)
            .Method("ResetNumberTexts", &CrackCodeCanvas::ResetNumberTexts)
            .Method("ShowNumberFingers", &CrackCodeCanvas::ShowNumberFingers)
            .Method("FlashNumberFingers", &CrackCodeCanvas::FlashNumberFingers)
            .Method("HideNumberFingers", &CrackCodeCanvas::HideNumberFingers)
            .Property("canvasGroup", &CrackCodeCanvas::canvasGroup)
            .Property("m_bScrollLine", [](CrackCodeCanvas& c) { return c.m_bScrollLine; })
            .Property("m_lineImageUVRect", [](CrackCodeCanvas& c) { return c.m_lineImageUVRect; });
    }

    CrackCodeCanvas() = default;
    CrackCodeCanvas(const CrackCodeCanvas&) = default;
    ~CrackCodeCanvas() override;

    void SetOnClickCallBack(std::function<void(int)> callback) { m_clickCallBack = std::move(callback); }
    engine::CanvasGroup* canvasGroup() const { return m_canvasGroup.get(); }

    // Slot `idx` shows "-" for -1, else the number; other indices are ignored.
    void SetNumerText(int number, int idx);
    // The texts of all slots joined in order.
    std::string GetInputNumbers() const;
    // Every slot shows "-".
    void ResetNumberTexts();
    // The scan line on and scrolling, the pad locked, and only the fingerprints of the code's
    // digits shown.
    void ShowNumberFingers(const std::string& numbers);
    // The scan line off; the code's fingerprints flash in one after another, 1.5 s apart.
    void FlashNumberFingers(const std::string& numbers);
    // The code's fingerprints fade out.
    void HideNumberFingers(const std::string& numbers);

    engine::Ref<engine::CanvasGroup> m_canvasGroup;
    std::vector<engine::Ref<NumberButton>> m_numberBtns;
    std::vector<engine::Ref<FingerPrint>> m_fingerPrints;
    std::vector<engine::Ref<engine::Text>> m_inputNumbers;
    engine::Ref<engine::Button> m_deleteButton;
    engine::Ref<engine::Button> m_resetButton;
    engine::Ref<engine::RawImage> m_uvlineImage;
    bool m_bScrollLine = false;
    engine::Rect m_lineImageUVRect{0, 0.5f, 1, 1};

protected:
    void Awake() override;
    void Update() override;

private:
    void HideAllFingerPrints();
    void OnClickNumber(int number);
    void OnClickDelete() { OnClickNumber(-1); }
    void OnClickReset() { OnClickNumber(100); }
    // The fingerprint of code character `c`, or none for a non-digit or a digit without one.
    FingerPrint* FingerOf(char c) const;
    engine::Button* WireKey(const char* name, void (CrackCodeCanvas::*handler)());

    std::function<void(int)> m_clickCallBack;
};

}  // namespace client
