// Makes a 3D object (a cleaning or spraying tool, a glass film) follow finger 0 while it
// is down. The object keeps its height under a camera that looks straight down: the
// depth of the screen-to-world conversion is the camera's height above the object on
// the first frame.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/render/Camera.h"

namespace client {

class SceneObjectFingerMove : public engine::MonoBehaviour {
public:
    engine::Camera* mainCamera = nullptr;
    engine::Vector3 mousePos{0, 0, 0};
    float offsetY = 0;
    bool m_bPress = false;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Camera> m_camera;  // guards mainCamera against its destruction
};

}  // namespace client
