// Scales a camera once, when created, so that a layout designed for ManualWidth x
// ManualHeight (720 x 1280 portrait) fits the screen: a narrower screen widens the view
// to keep the designed width visible; a wider one stays as designed.
#pragma once

#include "engine/core/MonoBehaviour.h"
#include "engine/render/Camera.h"

namespace client {

class CameraAdjust : public engine::MonoBehaviour {
public:
    float ManualWidth = 720;
    float ManualHeight = 1280;
    float ScreenWidth = 720;
    engine::Camera* mainCamera = nullptr;
    float adjustScale = 1;

protected:
    void Awake() override;
};

}  // namespace client
