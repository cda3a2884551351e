/*
 * Each event method tests its own callback before the call, because invoking an empty
 * std::function throws; the callback gets the same event object, so its changes reach the caller.
 */
#include "stage/CustomInputEvent.h"

#include "engine/assets/ComponentFields.h"

namespace client {

void CustomInputEvent::OnPointerClick(engine::PointerEventData& e) {
    if (clickHandle) clickHandle(target, e);
}

void CustomInputEvent::OnPointerDown(engine::PointerEventData& e) {
    if (downHandle) downHandle(target, e);
}

void CustomInputEvent::OnPointerUp(engine::PointerEventData& e) {
    if (upHandle) upHandle(target, e);
}

// Object templates (the scripts set the callbacks).
VORNIX_REGISTER_COMPONENT(CustomInputEvent);

}  // namespace client
