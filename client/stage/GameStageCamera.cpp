/*
 * Turns a one-finger gesture into a drag, a throw and a tween to a stage. Update tracks the
 * gesture through bPress; both it and MoveToStage set nextStage and cameraPos.x before StartMove.
 * curStage changes only when the tween completes, in StageChanged. bEnableMove stops the finger
 * handling but not MoveToStage.
 */
#include "stage/GameStageCamera.h"

#include <fmt/format.h>

#include "engine/assets/ComponentFields.h"
#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "stage/InputUtils.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

Vector3 WorldPointUnderPointer() {
    Camera* cam = Camera::main();
    if (!cam) return Vector3(0);
    return cam->ScreenToWorldPoint(Vector3(InputUtils::GetTouchPosition(0), 0));
}

void GameStageCamera::Start() {
    nextStage = curStage;
    Vector3 p = transform()->position();
    p.x = stageWidth * float(curStage - 1);
    transform()->SetPosition(p);
    cameraPos = p;
}

void GameStageCamera::Update() {
    if (!bEnableMove) return;
    if (InputUtils::OnPress(0)) {
        // A press on the UI leaves bPress false, so the rest of that gesture is ignored too.
        if (bPress || InputUtils::OnUI()) return;
        Vector2 s = InputUtils::GetTouchPosition(0);
        Debug::Log(fmt::format("Press on ({}, {}, {})", s.x, s.y, 0.0f));
        // Stops a page move in progress so that it does not compete with the drag, which starts
        // from wherever the camera is now.
        tween::Kill(transform(), false);
        lastDeltaX = 0;
        lastMousePos = WorldPointUnderPointer();
        cameraPos = transform()->position();
        bPress = true;
    } else if (InputUtils::OnHeld(0)) {
        if (!bPress) return;
        // lastMousePos stays the world point grabbed at the press. Moving the camera by d brings
        // that point back under the finger, so a resting finger gives d = 0.
        float d = lastMousePos.x - WorldPointUnderPointer().x;
        // Sums the whole drag, not just the last frame's movement.
        lastDeltaX += d;
        cameraPos.x = std::clamp(cameraPos.x + d, 0.0f, std::max(0.0f, stageWidth * float(maxStage - 1)));
        transform()->SetPosition(cameraPos);
    } else if (InputUtils::OnLift(0)) {
        if (!bPress) return;
        bPress = false;
        // With stages 7.2 wide, a drag of 1.5 from stage 1 is thrown by 2.25 to 3.75. That is past
        // the midpoint 3.6, so the loop picks stage 2 at x = 7.2.
        cameraPos.x = std::clamp(cameraPos.x + 1.5f * lastDeltaX, 0.0f,
                                 std::max(0.0f, stageWidth * float(maxStage - 1)));
        for (int i = minStage; i <= maxStage; ++i) {
            if (cameraPos.x < stageWidth * float(i - 1) + 0.5f * stageWidth) {
                cameraPos.x = stageWidth * float(i - 1);
                nextStage = i;
                break;
            }
        }
        StartMove(0.2f);
    }
}

void GameStageCamera::MoveToStage(int stage, float duration) {
    if (stage == curStage) return;
    nextStage = stage;
    cameraPos.x = stageWidth * float(stage - 1);
    StartMove(duration);
}

// Reads its destination from cameraPos.x, so callers set that and nextStage first.
void GameStageCamera::StartMove(float duration) {
    // The tween may finish after this component is gone, hence a Ref that is tested in the
    // callback.
    Ref<GameStageCamera> self(this);
    tween::DOMoveX(transform(), cameraPos.x, duration)->SetEase(tween::Ease::OutQuad)->OnComplete([self] {
        if (GameStageCamera* c = self.get()) c->StageChanged();
    });
}

void GameStageCamera::StageChanged() {
    // Snapping back to the same stage notifies nobody. Otherwise curStage is updated first, so the
    // callback already sees the new stage.
    if (nextStage == curStage) return;
    curStage = nextStage;
    if (onChangeStage) onChangeStage(curStage);
}

// Object templates.
// Templates set the flag itself; Lua uses the EnableMove property.
VORNIX_REGISTER_COMPONENT(GameStageCamera,
                          .Describe<GameStageCamera>().Field("bEnableMove", &GameStageCamera::bEnableMove));

}  // namespace client
