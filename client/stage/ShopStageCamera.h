// The shop's camera: dragged sideways with one finger between minX and maxX, thrown a
// little further on release, no snapping. It does not move while a UI element is
// selected or while the pointer is over a collider.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/MonoBehaviour.h"

namespace client {

class ShopStageCamera : public engine::MonoBehaviour {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("maxX", &ShopStageCamera::maxX).Field("minX", &ShopStageCamera::minX);
    }

    float maxX = 10;
    float minX = -10;
    engine::Vector3 cameraPos{0, 0, 0};
    engine::Vector3 lastMousePos{0, 0, 0};
    bool bEnableMove = true;
    bool bPress = false;
    float lastDeltaX = 0;

    bool EnableMove() const { return bEnableMove; }
    void SetEnableMove(bool v) { bEnableMove = v; }

protected:
    void Update() override;

private:
    void Release();
};

}  // namespace client
