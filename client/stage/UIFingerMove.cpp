/*
 * Records on press where the element and the pointer are in the parent's coordinates, then on each
 * drag event sets the element to its recorded place plus the pointer's travel. Measuring from the
 * press rather than from the last event keeps rounding errors from adding up.
 */
#include "stage/UIFingerMove.h"

#include "engine/assets/ComponentFields.h"
#include "engine/ui/RectTransformUtility.h"

namespace client {

using namespace engine;

void UIFingerMove::Awake() {
    targetObject = targetRectTransform = dynamic_cast<RectTransform*>(transform());
    parentRectTransform = dynamic_cast<RectTransform*>(transform()->parent());
}

void UIFingerMove::OnTransformParentChanged() {
    parentRectTransform = dynamic_cast<RectTransform*>(transform()->parent());
}

void UIFingerMove::OnPointerDown(PointerEventData& e) {
    if (!targetObject) return;
    planeLocalPos = targetObject->localPosition();
    Vector2 local;
    if (parentRectTransform && RectTransformUtility::ScreenPointToLocalPointInRectangle(
                                   parentRectTransform, e.position, e.pressEventCamera(), local))
        localMousePos = local;
    targetObject->SetAsLastSibling();
}

void UIFingerMove::OnDrag(PointerEventData& e) {
    if (!targetObject || !parentRectTransform) return;
    Vector2 p;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(parentRectTransform, e.position,
                                                                  e.pressEventCamera(), p))
        return;
    // Pressed at (10, 20) with the element at (100, 50), a pointer now at (15, 18) puts it at
    // (105, 48); z stays.
    targetObject->SetLocalPosition(planeLocalPos + Vector3(p - localMousePos, 0));
}

// Object templates.
VORNIX_REGISTER_COMPONENT(UIFingerMove);

}  // namespace client
