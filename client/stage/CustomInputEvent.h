// Hands a UI element's click, pointer-down and pointer-up events to callbacks set by the
// scripts; each callback receives `target` and the pointer event. Unset callbacks do nothing.
#pragma once

#include <any>
#include <functional>

#include "engine/core/MonoBehaviour.h"
#include "engine/ui/EventInterfaces.h"

namespace client {

class CustomInputEvent : public engine::MonoBehaviour,
                         public engine::IPointerClickHandler,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler {
public:
    using Handler = std::function<void(const std::any& target, engine::PointerEventData& eventData)>;

    std::any target;
    Handler clickHandle;
    Handler downHandle;
    Handler upHandle;

    void OnPointerClick(engine::PointerEventData& e) override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
};

}  // namespace client
