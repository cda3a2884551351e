// The repair stage's camera: pages sideways between numbered stages. Stage i (from 1)
// lies at world x = stageWidth * (i - 1). One finger drags the view; on release the
// camera is thrown a little further and snaps to the nearest stage from minStage up.
#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/core/MonoBehaviour.h"

namespace client {

class GameStageCamera : public engine::MonoBehaviour {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("stageWidth", &GameStageCamera::stageWidth)
            .Field("minStage", &GameStageCamera::minStage)
            .Field("maxStage", &GameStageCamera::maxStage)
            .Field("curStage", &GameStageCamera::curStage)
            .Method("MoveToStage", &GameStageCamera::MoveToStage);
    }

    float stageWidth = 7.2f;
    int minStage = 1;
    int maxStage = 2;
    int curStage = 1;
    std::function<void(int)> onChangeStage;
    engine::Vector3 cameraPos{0, 0, 0};
    engine::Vector3 lastMousePos{0, 0, 0};
    bool bEnableMove = true;
    bool bPress = false;
    float lastDeltaX = 0;
    int nextStage = 1;

    bool EnableMove() const { return bEnableMove; }
    void SetEnableMove(bool v) { bEnableMove = v; }

    // Moves to `stage` over `duration` seconds (out-quad); nothing when already there.
    void MoveToStage(int stage, float duration);

protected:
    void Start() override;
    void Update() override;

private:
    void StartMove(float duration);
    void StageChanged();
};

// The world point under the pointer: the main camera's screen-to-world conversion of the
// pointer's screen position at depth 0 (zero without a main camera).
engine::Vector3 WorldPointUnderPointer();

}  // namespace client
