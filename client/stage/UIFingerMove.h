// Lets the player drag a UI element inside its parent rectangle: the element follows the
// pointer's travel since the press, in the parent's local coordinates, and is drawn on
// top of its siblings from the press on.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/RectTransform.h"

namespace client {

class UIFingerMove : public engine::MonoBehaviour,
                     public engine::IPointerDownHandler,
                     public engine::IDragHandler {
public:
    engine::Vector2 localMousePos{0, 0};
    engine::Vector3 planeLocalPos{0, 0, 0};
    engine::RectTransform* targetObject = nullptr;
    engine::RectTransform* parentRectTransform = nullptr;
    engine::RectTransform* targetRectTransform = nullptr;

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;

protected:
    void Awake() override;
    void OnTransformParentChanged() override;
};

}  // namespace client
