/*
 * Tracks pointer, selection and interactability for a UI control and tints its graphic to match.
 * The event handlers only update flags, then EvaluateAndTransitionToSelectionState derives one
 * state from them and DoStateTransition fades the graphic to that state's colour. A shared list
 * holds the enabled controls; they join in OnEnable and leave in OnDisable or on destruction.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {
std::vector<Selectable*>& All() {
    // Allocated once and never freed, so controls destroyed during program exit can still remove
    // themselves.
    static auto* v = new std::vector<Selectable*>();
    return *v;
}
}  // namespace

// Pointer and selection flags are not copied, and the copy is not in the shared list until its own
// OnEnable.
Selectable::Selectable(const Selectable& o)
    : UIBehaviour(o),
      transition(o.transition),
      colors(o.colors),
      m_interactable(o.m_interactable),
      m_targetGraphic(o.m_targetGraphic) {}

Selectable::~Selectable() {
    // Covers destruction without a prior OnDisable, which would leave a dangling pointer in the
    // list.
    std::erase(All(), this);
}

const std::vector<Selectable*>& Selectable::allSelectables() {
    return All();
}

void Selectable::OnCloned(const CloneMap& map) {
    map.Remap(m_targetGraphic);
}

void Selectable::SetInteractable(bool v) {
    if (v == m_interactable) return;
    m_interactable = v;
    // A control that stops being interactable gives up the selection if it holds it.
    if (!v) {
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
            es->SetSelectedGameObject(nullptr);
    }
    EvaluateAndTransitionToSelectionState();
}

bool Selectable::IsInteractable() const {
    return m_interactable && CanvasGroup::IsInteractable(transform());
}

// Falls back to a Graphic found through GetComponent when none is assigned, so the result may
// still be null.
Graphic* Selectable::targetGraphic() const {
    if (Graphic* g = m_targetGraphic.get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::SetTargetGraphic(Graphic* g) {
    m_targetGraphic = Ref<Graphic>(g);
    EvaluateAndTransitionToSelectionState(true);
}

void Selectable::OnCanvasGroupChanged() {
    bool now = CanvasGroup::IsInteractable(transform());
    // Acts only when the groups' combined answer differs from the remembered one, so repeated
    // notifications do not restart the tint.
    if (now == m_groupsAllowInteraction) return;
    m_groupsAllowInteraction = now;
    EvaluateAndTransitionToSelectionState(true);
}

// The order of the checks is the priority: a selected control under the pointer shows Selected
// rather than Highlighted, and Disabled outranks everything.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (m_pointerDown) return SelectionState::Pressed;
    if (m_hasSelection) return SelectionState::Selected;
    if (m_pointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::EvaluateAndTransitionToSelectionState(bool instant) {
    // While inactive, flags may change but no tint is applied; OnEnable brings the graphic up to
    // date.
    if (!IsActive()) return;
    DoStateTransition(currentSelectionState(), instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic();
    if (!g) return;
    Color c;
    switch (state) {
        case SelectionState::Normal:
            c = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            c = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = colors.pressedColor;
            break;
        case SelectionState::Selected:
            c = colors.selectedColor;
            break;
        case SelectionState::Disabled:
            c = colors.disabledColor;
            break;
    }
    g->CrossFadeColor(c * colors.colorMultiplier, instant ? 0.0f : colors.fadeDuration, true, true);
}

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    // Prevents a nested selection change when called while the event system is already switching.
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    if (IsInteractable() && e.eventSystem()) e.eventSystem()->SetSelectedGameObject(gameObject(), &e);
    // Recorded even when the control is not interactable. It still shows Disabled, but would show
    // Pressed if enabled while the button is held.
    m_pointerDown = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    m_pointerDown = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    m_pointerInside = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    m_pointerInside = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect(BaseEventData&) {
    m_hasSelection = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(BaseEventData&) {
    m_hasSelection = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnEnable() {
    // The search keeps a control from being listed twice.
    if (std::find(All().begin(), All().end(), this) == All().end()) All().push_back(this);
    // Groups may have changed while the control was disabled, so the remembered answer is
    // refreshed before evaluating.
    m_groupsAllowInteraction = CanvasGroup::IsInteractable(transform());
    // OnDisable cleared the flag, yet the event system may still have this object selected.
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
        m_hasSelection = true;
    EvaluateAndTransitionToSelectionState(true);
}

void Selectable::OnDisable() {
    std::erase(All(), this);
    // Clears the flags so that the control does not come back pressed or highlighted from an
    // earlier interaction.
    m_pointerDown = m_pointerInside = m_hasSelection = false;
    // Returns the graphic to white at once, so that it does not keep the tint of the last state.
    if (Graphic* g = targetGraphic(); g && transition == Transition::ColorTint)
        g->CrossFadeColor(Color::white(), 0, true, true);
}

}  // namespace engine
