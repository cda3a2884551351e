// Conveniences for the scripts: layout rebuilds, widths, legacy animations, conversions
// between world, screen and UI rectangles, and look-at constraints. Each does nothing
// (false, or (0, 0)) when the object lacks the component it needs.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace client {

class UIUtils {
public:
    template <class M>
    static void Describe(M& m) {
        m.StaticField("tempVector2", &tempVector2)
            .Static("ForceRebuildLayout", &UIUtils::ForceRebuildLayout)
            .Static("SetWidth", &UIUtils::SetWidth)
            .Static("PlayAnimation", &UIUtils::PlayAnimation)
            .Static("PlaySkeletonUIAnimation", &UIUtils::PlaySkeletonUIAnimation)
            .Static("World2UI", &UIUtils::World2UI)
            .Static("UIPos2UIPos", &UIUtils::UIPos2UIPos)
            .Static("Screen2UIPos", &UIUtils::Screen2UIPos)
            .Static("SetLookAtConstraint", &UIUtils::SetLookAtConstraint);
    }

    static void ForceRebuildLayout(engine::GameObject* uiObj);
    // Size delta = (width, the current height delta).
    static void SetWidth(engine::GameObject* uiObj, float width);
    // Plays the named clip of the object's legacy animation.
    static void PlayAnimation(engine::GameObject* uiObj, const std::string& aniName);
    // With a skeletal UI animation on the object: clears its track 0, then sets aniName there.
    static void PlaySkeletonUIAnimation(engine::GameObject* uiObj, const std::string& aniName, bool bLoop);
    // wpos projected by the scene's main camera, then into toRect's local coordinates as
    // seen by uiCamera; (0, 0) when the point misses the rectangle's plane.
    static engine::Vector2 World2UI(engine::Camera* uiCamera, engine::Vector3 wpos,
                                    engine::RectTransform* toRect);
    // The same, projected by uiCamera (a world position of another UI element).
    static engine::Vector2 UIPos2UIPos(engine::Camera* uiCamera, engine::Vector3 wpos,
                                       engine::RectTransform* toRect);
    // (screenPos.x, screenPos.y) into toRect's local coordinates as seen by uiCamera.
    static engine::Vector2 Screen2UIPos(engine::Camera* uiCamera, engine::Vector3 screenPos,
                                        engine::RectTransform* toRect);
    // Source 0 of the object's look-at constraint takes `target` (its weight kept): true;
    // false when there is no constraint.
    static bool SetLookAtConstraint(engine::GameObject* obj, engine::Transform* target);

    static engine::Vector2 tempVector2;
};

}  // namespace client
