#include "stage/ShopStageCamera.h"

#include "engine/assets/ComponentFields.h"
#include "engine/core/Transform.h"
#include "engine/input/UIQuery.h"
#include "stage/GameStageCamera.h"
#include "stage/InputUtils.h"
#include "stage/RayCastObject.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

void ShopStageCamera::Update() {
    if (!bEnableMove) return;
    if (UIQuery::HasSelection() || RayCastObject::RaycastMouse()) {
        // A drag under way still ends (without a throw) when the finger lifts here;
        // otherwise the next drag would resume from this one's press point and jump.
        if (bPress && InputUtils::OnLift(0)) bPress = false;
        return;
    }
    if (InputUtils::OnHeld(0)) {
        if (!bPress) {
            tween::Kill(transform(), false);
            lastDeltaX = 0;
            lastMousePos = WorldPointUnderPointer();
            cameraPos = transform()->position();
            bPress = true;
            return;
        }
        float d = lastMousePos.x - WorldPointUnderPointer().x;
        lastDeltaX += d;
        cameraPos.x = std::clamp(cameraPos.x + d, minX, std::max(minX, maxX));
        transform()->SetPosition(cameraPos);
    } else if (InputUtils::OnLift(0)) {
        if (bPress) Release();
    }
}

void ShopStageCamera::Release() {
    bPress = false;
    cameraPos.x = std::clamp(cameraPos.x + 1.5f * lastDeltaX, minX, std::max(minX, maxX));
    tween::DOMoveX(transform(), cameraPos.x, 0.5f)->SetEase(tween::Ease::OutSine);
}

// Object templates.
// Templates set the flag itself; Lua uses the EnableMove property.
VORNIX_REGISTER_COMPONENT(ShopStageCamera,
                          .Describe<ShopStageCamera>().Field("bEnableMove", &ShopStageCamera::bEnableMove));

}  // namespace client
