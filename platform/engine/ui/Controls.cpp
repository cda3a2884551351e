// Button, Toggle, ToggleGroup and Slider.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace engine {

// Button -------------------------------------------------------------------------------

void Button::Press() {
    // Pointer clicks and submits both come through here, so this one test guards them and direct
    // calls alike.
    if (!IsActive() || !IsInteractable()) return;
    m_onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    Press();
}

void Button::OnSubmit(BaseEventData&) {
    Press();
}

// Toggle -------------------------------------------------------------------------------

Toggle::Toggle(const Toggle& o)
    : Selectable(o),
      toggleTransition(o.toggleTransition),
      m_isOn(o.m_isOn),
      m_group(o.m_group),
      m_graphic(o.m_graphic) {}

Toggle::~Toggle() = default;

// The copy constructor takes over the source's group and graphic references; the map gets to
// redirect them here.
void Toggle::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    map.Remap(m_group);
    map.Remap(m_graphic);
}

void Toggle::SetGroup(ToggleGroup* g) {
    // Must run before m_group is overwritten, or the old group would keep listing this toggle.
    // While inactive, the toggle just stores its new group and registers in OnEnable.
    if (ToggleGroup* old = m_group.get()) old->UnregisterToggle(this);
    m_group = Ref<ToggleGroup>(g);
    if (g && IsActive()) {
        g->RegisterToggle(this);
        if (m_isOn) g->NotifyToggleOn(this);
    }
}

void Toggle::SetGraphic(Graphic* g) {
    m_graphic = Ref<Graphic>(g);
    PlayEffect(true);
}

// Listeners are called last, after the group has switched the other toggles off and the effect has
// started, and they receive the final m_isOn.
void Toggle::Set(bool value, bool notify) {
    if (m_isOn == value) return;
    m_isOn = value;
    ToggleGroup* g = m_group.get();
    if (g && IsActive()) {
        // m_isOn is already assigned, so AnyTogglesOn sees the new state. Switching off the one
        // lit toggle of a group without allowSwitchOff finds none on, and the toggle is put back
        // on.
        if (m_isOn || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            m_isOn = true;
            g->NotifyToggleOn(this, notify);
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (notify) m_onValueChanged.Invoke(m_isOn);
}

void Toggle::InternalToggle() {
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!m_isOn);
}

void Toggle::PlayEffect(bool instant) {
    Graphic* g = m_graphic.get();
    if (!g) return;
    g->CrossFadeAlpha(m_isOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&) {
    InternalToggle();
}

// Joins the group and, if on, switches the others off without callbacks. When several toggles that
// are on get enabled in turn, the last one enabled stays on.
void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = m_group.get()) {
        g->RegisterToggle(this);
        if (m_isOn) g->NotifyToggleOn(this, false);
    }
    PlayEffect(true);
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = m_group.get()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

// ToggleGroup --------------------------------------------------------------------------

void ToggleGroup::RegisterToggle(Toggle* t) {
    // SetGroup and OnEnable may both register the same toggle, so a repeat is ignored.
    for (auto& r : m_toggles)
        if (r.get() == t) return;
    m_toggles.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    // Also drops references whose toggle is gone.
    std::erase_if(m_toggles, [t](const Ref<Toggle>& r) { return !r.get() || r.get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* t, bool sendCallback) {
    // Works on a copy because the listeners called below may register or unregister toggles.
    for (auto& r : std::vector<Ref<Toggle>>(m_toggles)) {
        Toggle* o = r.get();
        if (!o || o == t || !o->m_isOn) continue;
        if (sendCallback) {
            // Sets the state directly instead of through Set, which would consult the group again
            // for every toggle switched off.
            o->m_isOn = false;
            o->PlayEffect(o->toggleTransition == Toggle::ToggleTransition::None);
            o->m_onValueChanged.Invoke(false);
        } else {
            o->m_isOn = false;
            o->PlayEffect(true);
        }
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    for (auto& r : m_toggles)
        if (r.get() && r->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : m_toggles)
        if (r.get() && r->isOn()) out.push_back(r.get());
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    for (auto& r : m_toggles)
        if (r.get() && r->isOn()) return r.get();
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool old = allowSwitchOff;
    // Without this, Set would turn the last toggle back on. Listeners called from the loop see the
    // temporary value, and the group may stay entirely off afterwards.
    allowSwitchOff = true;
    for (auto& r : std::vector<Ref<Toggle>>(m_toggles))
        if (Toggle* t = r.get()) sendCallback ? t->SetIsOn(false) : t->SetIsOnWithoutNotify(false);
    allowSwitchOff = old;
}

// Removes dead references first, so that front() below is a live toggle. If none is on and that is
// not allowed, the first registered toggle goes on; if several are on, the earliest registered one
// wins: with A off, B on and C on, B stays and C goes off.
void ToggleGroup::EnsureValidState() {
    std::erase_if(m_toggles, [](const Ref<Toggle>& r) { return !r.get(); });
    if (!allowSwitchOff && !AnyTogglesOn() && !m_toggles.empty()) {
        m_toggles.front()->SetIsOn(true);
        NotifyToggleOn(m_toggles.front().get());
    }
    std::vector<Toggle*> on = ActiveToggles();
    if (on.size() > 1) {
        Toggle* first = GetFirstActiveToggle();
        for (Toggle* t : on)
            if (t != first) t->SetIsOn(false);
    }
}

// Slider -------------------------------------------------------------------------------

Slider::Slider(const Slider& o)
    : Selectable(o),
      m_fillRect(o.m_fillRect),
      m_handleRect(o.m_handleRect),
      m_direction(o.m_direction),
      m_minValue(o.m_minValue),
      m_maxValue(o.m_maxValue),
      m_wholeNumbers(o.m_wholeNumbers),
      m_value(o.m_value) {}

void Slider::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    map.Remap(m_fillRect);
    map.Remap(m_handleRect);
}

void Slider::SetFillRect(RectTransform* r) {
    m_fillRect = Ref<RectTransform>(r);
    UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* r) {
    m_handleRect = Ref<RectTransform>(r);
    UpdateVisuals();
}
void Slider::SetDirection(Direction d) {
    m_direction = d;
    UpdateVisuals();
}
void Slider::SetMinValue(float v) {
    m_minValue = v;
    Set(m_value, true);
    // Set redraws only when the value changes, but a new bound moves an unchanged value too: 5 in
    // 0..10 sits at 0.5, and after raising the minimum to 4 it sits at 1/6.
    UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
    m_maxValue = v;
    Set(m_value, true);
    UpdateVisuals();
}
void Slider::SetWholeNumbers(bool v) {
    m_wholeNumbers = v;
    Set(m_value, true);
    UpdateVisuals();
}

// NaN and infinities become m_minValue. The bounds are sorted first because std::clamp requires lo
// <= hi, and the minimum may be set above the maximum.
float Slider::ClampValue(float v) const {
    if (!std::isfinite(v)) v = m_minValue;
    float lo = std::min(m_minValue, m_maxValue), hi = std::max(m_minValue, m_maxValue);
    v = std::clamp(v, lo, hi);
    if (m_wholeNumbers) v = std::round(v);
    return v;
}

float Slider::value() const {
    return m_wholeNumbers ? std::round(m_value) : m_value;
}

float Slider::normalizedValue() const {
    // An empty range has no meaningful position and would mean dividing by zero.
    if (m_minValue == m_maxValue) return 0;
    return math::InverseLerp(m_minValue, m_maxValue, value());
}

void Slider::SetNormalizedValue(float v) {
    // Leaves the value alone, whereas ClampValue would turn a non-finite number into the minimum.
    if (!std::isfinite(v)) return;
    SetValue(math::Lerp(m_minValue, m_maxValue, v));
}

void Slider::Set(float v, bool notify) {
    float nv = ClampValue(v);
    // Compares after clamping, so asking for 12 on a 0..10 slider already at 10 raises no event.
    if (m_value == nv) return;
    m_value = nv;
    UpdateVisuals();
    if (notify) m_onValueChanged.Invoke(nv);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Brings a value set up outside the range back into it without telling listeners. The explicit
    // redraw is needed because Set returns early when nothing changes.
    Set(m_value, false);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    int a = axis();
    float n = normalizedValue();
    if (RectTransform* fill = m_fillRect.get()) {
        Vector2 mn(0, 0), mx(1, 1);
        if (reverse())
            mn[a] = 1 - n;
        else
            mx[a] = n;
        fill->SetAnchorMin(mn);
        fill->SetAnchorMax(mx);
    }
    if (RectTransform* h = m_handleRect.get()) {
        Vector2 mn(0, 0), mx(1, 1);
        float p = reverse() ? 1 - n : n;
        mn[a] = p;
        mx[a] = p;
        h->SetAnchorMin(mn);
        h->SetAnchorMax(mx);
    }
}

// Measures along the handle's parent, else the fill's parent, else the slider's own rectangle.
void Slider::UpdateDrag(PointerEventData& e, Camera* cam) {
    RectTransform* clickRect = nullptr;
    if (RectTransform* h = m_handleRect.get()) clickRect = h->parentRect();
    if (!clickRect)
        if (RectTransform* f = m_fillRect.get()) clickRect = f->parentRect();
    if (!clickRect) clickRect = rectTransform();
    if (!clickRect) return;
    int a = axis();
    float size = clickRect->rect().size()[a];
    if (!(size > 0)) return;  // a collapsed slider cannot be dragged
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(clickRect, e.position, cam, local)) return;
    Rect r = clickRect->rect();
    local -= r.position();
    // `local` now counts from the rectangle's corner. For a width of 200 starting at x = -100, a
    // pointer at -50 becomes 50 and n is 0.25; a grab offset of 10 makes it 40 / 200 = 0.2.
    float n = std::clamp((local - m_offset)[a] / size, 0.0f, 1.0f);
    SetNormalizedValue(reverse() ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (!IsActive() || !IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
    Selectable::OnPointerDown(e);
    m_offset = Vector2(0, 0);
    RectTransform* h = m_handleRect.get();
    // A press on the handle only records where it was grabbed, so the value does not jump; a press
    // elsewhere moves the slider there at once. The offset was cleared above so that an earlier
    // grab does not shift this press.
    if (h && RectTransformUtility::RectangleContainsScreenPoint(h, e.position, e.enterEventCamera())) {
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(h, e.position, e.pressEventCamera(),
                                                                     local))
            m_offset = local;
    } else {
        UpdateDrag(e, e.pressEventCamera());
    }
}

void Slider::OnDrag(PointerEventData& e) {
    // Tested on every drag event, so a slider disabled in mid-drag stops following the pointer.
    if (!IsActive() || !IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
    UpdateDrag(e, e.pressEventCamera());
}

}  // namespace engine
