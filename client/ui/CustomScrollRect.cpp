/*
 * Compares each drag's direction with the view's own and either scrolls or forwards the event to
 * the enclosing view. OnBeginDrag settles the direction and the later events reuse it through
 * Route, so a drag does not change hands when the finger turns midway. Start looks up the parent;
 * without one, the view handles everything itself.
 */
#include "ui/CustomScrollRect.h"

#include <cmath>

#include "engine/assets/ComponentFields.h"
#include "engine/core/Routine.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Layout.h"

namespace client {

using namespace engine;

// The parent view and the script callback are not copied; the copy looks up its own parent in
// Start.
CustomScrollRect::CustomScrollRect(const CustomScrollRect& o)
    : ScrollRect(o), m_Direction(o.m_Direction), m_CurrentDirection(o.m_CurrentDirection) {}

CustomScrollRect::~CustomScrollRect() = default;

void CustomScrollRect::Awake() {
    ScrollRect::Awake();
    // A view that scrolls both ways counts as horizontal.
    m_Direction = horizontal ? Direction::HORIZONTAL : Direction::VERTICAL;
    onValueChanged().AddListener([this](Vector2 p) { OnValueChanged(p); });
}

void CustomScrollRect::Start() {
    ScrollRect::Start();
    FindParent();
}

void CustomScrollRect::FindParent() {
    Transform* parent = transform()->parent();
    if (!parent) return;
    // The search starts at the parent object because starting here would find this view itself.
    m_ParentScrollRect =
        Ref<CustomScrollRect>(parent->gameObject()->GetComponentInParent<CustomScrollRect>());
}

void CustomScrollRect::OnValueChanged(Vector2) {
    if (value_changed_action) value_changed_action("");
}

template <class H>
bool CustomScrollRect::Route(PointerEventData& e, void (H::*handler)(PointerEventData&)) {
    CustomScrollRect* parent = m_ParentScrollRect.get();
    if (!parent || m_CurrentDirection == m_Direction) return true;
    ExecuteEvents::Execute(parent->gameObject(), e, handler);
    return false;
}

void CustomScrollRect::OnBeginDrag(PointerEventData& e) {
    // Equal travel on both axes counts as vertical: (5, -5) is vertical, (6, -5) horizontal.
    m_CurrentDirection =
        std::fabs(e.delta.x) > std::fabs(e.delta.y) ? Direction::HORIZONTAL : Direction::VERTICAL;
    if (Route(e, ExecuteEvents::beginDragHandler)) ScrollRect::OnBeginDrag(e);
}

void CustomScrollRect::OnDrag(PointerEventData& e) {
    if (Route(e, ExecuteEvents::dragHandler)) ScrollRect::OnDrag(e);
}

void CustomScrollRect::OnScroll(PointerEventData& e) {
    if (Route(e, ExecuteEvents::scrollHandler)) ScrollRect::OnScroll(e);
}

void CustomScrollRect::OnEndDrag(PointerEventData& e) {
    if (Route(e, ExecuteEvents::endDragHandler)) ScrollRect::OnEndDrag(e);
}

void CustomScrollRect::ResetScrollVerValue(RectTransform* panelRect) {
    ResetLater(panelRect, 1);
}
void CustomScrollRect::ResetScrollHorValue(RectTransform* panelRect) {
    ResetLater(panelRect, 0);
}

void CustomScrollRect::ResetLater(RectTransform* panelRect, int axis) {
    if (panelRect) LayoutRebuilder::ForceRebuildLayoutImmediate(panelRect);
    if (!isActiveAndEnabled()) return;  // routines run on active behaviours only
    // The view and the axis are parameters, not captures: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda once the routine first
    // waits.
    StartCoroutine([](CustomScrollRect* self, int axis) -> Routine {
        co_await NextFrame{};
        if (axis == 1 ? !self->vertical : !self->horizontal) co_return;
        self->SetNormalizedPosition(0.0f, axis);
        self->SetNormalizedPosition(1.0f, axis);
    }(this, axis));
}

VORNIX_REGISTER_COMPONENT(CustomScrollRect, .Base("ScrollRect"));

}  // namespace client
