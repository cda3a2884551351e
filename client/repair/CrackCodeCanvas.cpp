/*
 * Builds the code pad from its child objects and plays the fingerprint hints. Awake wires each key
 * to OnClickNumber, which passes the number to the one stored callback; the slots change only
 * through SetNumerText and ResetNumberTexts, not by a key press. A hint runs through
 * ShowNumberFingers, FlashNumberFingers and HideNumberFingers, and the order matters because
 * flashing and fading change only alpha and rely on the images already being switched on. The
 * order of the child objects matters too: it gives each slot its index and each fingerprint its
 * digit.
 */
#include "repair/CrackCodeCanvas.h"

#include <fmt/format.h>

#include <charconv>

#include "engine/assets/ComponentFields.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

namespace {

// Only reports: Awake carries on with the other children, and later calls skip whatever was not
// found.
void LogMissingChild(const char* owner, std::string_view name) {
    Debug::LogError(fmt::format("{}.Awake: missing child '{}'", owner, name));
}

}  // namespace

// ---------------------------------------------------------------- NumberButton

NumberButton::~NumberButton() = default;

void NumberButton::Awake() {
    m_button = gameObject()->GetComponent<Button>();
    std::string_view name = gameObject()->name();
    if (name.starts_with("Button_")) name.remove_prefix(7);
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), m_number);
    // The whole rest of the name has to be a number: "Button_7x" stops at the x and is refused,
    // while a plain "7" without the prefix is accepted.
    if (ec != std::errc() || end != name.data() + name.size() || name.empty()) {
        // A key whose name gives no number stays silent rather than typing a wrong digit.
        Debug::LogError(fmt::format("NumberButton.Awake: key '{}' has no number after \"Button_\"",
                                    gameObject()->name()));
        return;
    }
    if (!m_button) {
        Debug::LogError(fmt::format("NumberButton.Awake: key '{}' has no button", gameObject()->name()));
        return;
    }
    // The callback is looked up at each press, so it may be set or replaced after Awake.
    m_button->onClick().AddListener([self = Ref<NumberButton>(this)] {
        if (self && self->m_clickCallBack) self->m_clickCallBack(self->m_number);
    });
}

// ---------------------------------------------------------------- FingerPrint

FingerPrint::~FingerPrint() = default;

// Keeps the image's own colour before any fade changes it, and starts hidden.
void FingerPrint::Awake() {
    m_fingerImage = gameObject()->GetComponent<Image>();
    if (Image* image = m_fingerImage.get()) {
        m_fingerColor = image->color();
        image->SetEnabled(false);
    }
}

// Rebuilds the colour from the remembered one, so whatever alpha an earlier fade left is
// overwritten.
Image* FingerPrint::Colored(float alpha) {
    Image* image = m_fingerImage.get();
    if (image) image->SetColor(Color(m_fingerColor.r, m_fingerColor.g, m_fingerColor.b, alpha));
    return image;
}

// Hiding also puts alpha back to 1, so a print that was faded out is opaque again the next time
// its image is switched on.
void FingerPrint::ShowFinger(bool bEnable) {
    if (Image* image = Colored(1)) image->SetEnabled(bEnable);
}

void FingerPrint::ShowFlash(float delay) {
    // The delay counts in steps of 1.5 s: 0 starts at once, 2 starts after 3 s.
    if (Image* image = Colored(0)) tween::DOFade(image, 1.0f, 0.5f)->SetDelay(delay * 1.5f);
}

void FingerPrint::HideFinger() {
    // The image stays enabled at alpha 0; only ShowFinger switches it off.
    if (Image* image = m_fingerImage.get()) tween::DOFade(image, 0.0f, 0.5f);
}

// ---------------------------------------------------------------- CrackCodeCanvas

CrackCodeCanvas::~CrackCodeCanvas() = default;

// Used for the two keys that carry no digit. A missing child and a child without a button are
// logged alike and give null. The listener holds a reference, so a press after the canvas is gone
// does nothing.
Button* CrackCodeCanvas::WireKey(const char* name, void (CrackCodeCanvas::*handler)()) {
    Transform* key = transform()->Find(name);
    Button* button = key ? key->gameObject()->GetComponent<Button>() : nullptr;
    if (!button) {
        LogMissingChild("CrackCodeCanvas", name);
        return nullptr;
    }
    button->onClick().AddListener([self = Ref<CrackCodeCanvas>(this), handler] {
        if (CrackCodeCanvas* c = self.get()) (c->*handler)();
    });
    return button;
}

void CrackCodeCanvas::Awake() {
    // Reuses a group already on the object. The pad starts invisible and locked, and no method
    // here changes that; whoever shows it does so through canvasGroup().
    CanvasGroup* group = gameObject()->GetComponent<CanvasGroup>();
    if (!group) group = gameObject()->AddComponent<CanvasGroup>();
    group->SetAlpha(0);
    group->SetInteractable(false);
    m_canvasGroup = group;

    if (Transform* keys = transform()->Find("numberbuttons")) {
        for (Transform* key : keys->children()) {
            auto* button = key->gameObject()->AddComponent<NumberButton>();
            button->SetOnClickCallBack([self = Ref<CrackCodeCanvas>(this)](int number) {
                if (CrackCodeCanvas* c = self.get()) c->OnClickNumber(number);
            });
            m_numberBtns.emplace_back(button);
        }
    } else {
        LogMissingChild("CrackCodeCanvas", "numberbuttons");
    }
    if (Transform* prints = transform()->Find("fingerprints")) {
        // The position in this list is the digit FingerOf looks up, so the first child has to be
        // the print for 0.
        for (Transform* print : prints->children())
            m_fingerPrints.emplace_back(print->gameObject()->AddComponent<FingerPrint>());
    } else {
        LogMissingChild("CrackCodeCanvas", "fingerprints");
    }
    if (Transform* slots = transform()->Find("inputnumbers")) {
        // A child without a text still takes an entry, which keeps the later slots at their own
        // index.
        for (Transform* slot : slots->children())
            m_inputNumbers.emplace_back(slot->gameObject()->GetComponent<Text>());
    } else {
        LogMissingChild("CrackCodeCanvas", "inputnumbers");
    }
    m_deleteButton = WireKey("DeleteButton", &CrackCodeCanvas::OnClickDelete);
    m_resetButton = WireKey("ResetButton", &CrackCodeCanvas::OnClickReset);

    Transform* line = transform()->Find("uvlineimage");
    m_uvlineImage = line ? line->gameObject()->GetComponent<RawImage>() : nullptr;
    if (RawImage* image = m_uvlineImage.get()) {
        Transform* parent = transform()->parent();
        float sx = parent ? parent->localScale().x : 1.0f;
        line->SetLocalScale(Vector3(sx != 0 ? 1.0f / sx : 1.0f));
        image->SetUVRect(m_lineImageUVRect);
        image->SetEnabled(false);
    } else {
        LogMissingChild("CrackCodeCanvas", "uvlineimage");
    }
}

void CrackCodeCanvas::Update() {
    if (!m_bScrollLine) return;
    // At 0.25 per second, the way from 0.5 down to -0.5 takes 4 s; then scrolling ends by itself,
    // though the image stays on until FlashNumberFingers.
    m_lineImageUVRect.y -= 0.25f * Time::deltaTime();
    if (RawImage* image = m_uvlineImage.get()) image->SetUVRect(m_lineImageUVRect);
    if (m_lineImageUVRect.y <= -0.5f) m_bScrollLine = false;
}

void CrackCodeCanvas::OnClickNumber(int number) {
    if (m_clickCallBack) m_clickCallBack(number);
}

void CrackCodeCanvas::SetNumerText(int number, int idx) {
    // The negative check has to come first, because the cast would turn -1 into a huge index.
    if (idx < 0 || size_t(idx) >= m_inputNumbers.size()) return;
    if (Text* slot = m_inputNumbers[size_t(idx)].get())
        slot->SetText(number == -1 ? "-" : std::to_string(number));
}

// Unfilled slots count too: with 4 and 2 entered in four slots the result is "42--", so its length
// does not tell how many digits were typed.
std::string CrackCodeCanvas::GetInputNumbers() const {
    std::string joined;
    for (const auto& slot : m_inputNumbers)
        if (const Text* t = slot.get()) joined += t->text();
    return joined;
}

void CrackCodeCanvas::ResetNumberTexts() {
    for (auto& slot : m_inputNumbers)
        if (Text* t = slot.get()) t->SetText("-");
}

FingerPrint* CrackCodeCanvas::FingerOf(char c) const {
    // Only '0' to '9' pass, so the subtraction gives 0 to 9; '7' gives index 7, which finds
    // nothing if there are fewer than eight prints.
    if (c < '0' || c > '9') return nullptr;
    size_t d = size_t(c - '0');
    return d < m_fingerPrints.size() ? m_fingerPrints[d].get() : nullptr;
}

void CrackCodeCanvas::HideAllFingerPrints() {
    for (auto& print : m_fingerPrints)
        if (FingerPrint* p = print.get()) p->ShowFinger(false);
}

void CrackCodeCanvas::ShowNumberFingers(const std::string& numbers) {
    m_bScrollLine = true;
    if (RawImage* image = m_uvlineImage.get()) image->SetEnabled(true);
    if (CanvasGroup* group = m_canvasGroup.get()) group->SetInteractable(false);
    // Clears the prints of an earlier code first; otherwise they would stay visible among the new
    // ones.
    HideAllFingerPrints();
    for (char c : numbers)
        if (FingerPrint* p = FingerOf(c)) p->ShowFinger(true);
}

void CrackCodeCanvas::FlashNumberFingers(const std::string& numbers) {
    if (RawImage* image = m_uvlineImage.get()) image->SetEnabled(false);
    m_bScrollLine = false;
    // The delay follows the position in the code, not the digit: "407" flashes 4 at once, 0 after
    // 1.5 s and 7 after 3 s. A character without a print still uses up its turn.
    for (size_t i = 0; i < numbers.size(); ++i)
        if (FingerPrint* p = FingerOf(numbers[i])) p->ShowFlash(float(i));
}

// All prints of the code fade together, without the stagger used for flashing.
void CrackCodeCanvas::HideNumberFingers(const std::string& numbers) {
    for (char c : numbers)
        if (FingerPrint* p = FingerOf(c)) p->HideFinger();
}

VORNIX_REGISTER_COMPONENT(NumberButton, .Field("m_number", &NumberButton::m_number));
VORNIX_REGISTER_COMPONENT(FingerPrint, .Field("m_fingerColor", &FingerPrint::m_fingerColor));
VORNIX_REGISTER_COMPONENT(CrackCodeCanvas, .Field("m_bScrollLine", &CrackCodeCanvas::m_bScrollLine));

}  // namespace client
