/*
 * Static helpers that look up the needed component, act on it, and quietly give up when it is
 * absent. The three position conversions differ only in how they reach a screen point;
 * ScreenToRect does the last step for all of them.
 */
#include "ui/UIUtils.h"

#include "engine/anim/Animation.h"
#include "engine/anim/LookAtConstraint.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/SkeletonGraphic.h"

namespace client {

using namespace engine;

Vector2 UIUtils::tempVector2{0, 0};

namespace {
// Null for a missing object as well as for a plain transform, so callers need just one test.
RectTransform* RectOf(GameObject* go) {
    return go ? dynamic_cast<RectTransform*>(go->transform()) : nullptr;
}

// A failed conversion returns a fresh zero, whatever the call may have left in local. A result of
// (0, 0) can therefore also be a real hit on the rectangle's origin.
Vector2 ScreenToRect(Camera* uiCamera, Vector2 screen, RectTransform* toRect) {
    Vector2 local(0, 0);
    if (!toRect || !RectTransformUtility::ScreenPointToLocalPointInRectangle(toRect, screen, uiCamera, local))
        return Vector2(0, 0);
    return local;
}
}  // namespace

void UIUtils::ForceRebuildLayout(GameObject* uiObj) {
    if (RectTransform* rt = RectOf(uiObj)) LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
}

void UIUtils::SetWidth(GameObject* uiObj, float width) {
    if (RectTransform* rt = RectOf(uiObj)) rt->SetSizeDelta(Vector2(width, rt->sizeDelta().y));
}

void UIUtils::PlayAnimation(GameObject* uiObj, const std::string& aniName) {
    if (auto* a = uiObj ? uiObj->GetComponent<Animation>() : nullptr) a->Play(aniName);
}

void UIUtils::PlaySkeletonUIAnimation(GameObject* uiObj, const std::string& aniName, bool bLoop) {
    auto* graphic = uiObj ? uiObj->GetComponent<SkeletonGraphic>() : nullptr;
    // The state is tested apart from the component, as a graphic may have none to play on.
    SkeletonAnimationState* state = graphic ? graphic->AnimationState() : nullptr;
    if (!state) return;
    state->ClearTrack(0);
    state->SetAnimation(0, aniName, bLoop);
}

// Two cameras take part: the main one projects the world point, and uiCamera maps the screen point
// into the rectangle. Without a main camera the result is (0, 0).
Vector2 UIUtils::World2UI(Camera* uiCamera, Vector3 wpos, RectTransform* toRect) {
    Camera* main = Camera::main();
    if (!main) return Vector2(0, 0);
    Vector3 s = main->WorldToScreenPoint(wpos);
    return ScreenToRect(uiCamera, Vector2(s.x, s.y), toRect);
}

Vector2 UIUtils::UIPos2UIPos(Camera* uiCamera, Vector3 wpos, RectTransform* toRect) {
    return ScreenToRect(uiCamera, RectTransformUtility::WorldToScreenPoint(uiCamera, wpos), toRect);
}

Vector2 UIUtils::Screen2UIPos(Camera* uiCamera, Vector3 screenPos, RectTransform* toRect) {
    return ScreenToRect(uiCamera, Vector2(screenPos.x, screenPos.y), toRect);
}

// An existing source is read, given the new target and written back whole, which preserves its
// weight. An empty constraint gets a first source of weight 1 instead.
bool UIUtils::SetLookAtConstraint(GameObject* obj, Transform* target) {
    auto* c = obj ? obj->GetComponent<LookAtConstraint>() : nullptr;
    if (!c) return false;
    ConstraintSource s = c->GetSource(0);
    s.sourceTransform = Ref<Transform>(target);
    if (c->sourceCount() == 0) {
        s.weight = 1;
        c->AddSource(s);
    } else {
        c->SetSource(0, s);
    }
    return true;
}

}  // namespace client
