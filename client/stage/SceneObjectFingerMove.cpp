/*
 * Latches a press of finger 0 and, until it lifts, puts the object each frame at the world point
 * under the finger, at the depth measured in Start.
 */
#include "stage/SceneObjectFingerMove.h"

#include "engine/assets/ComponentFields.h"
#include "engine/core/Transform.h"
#include "stage/InputUtils.h"

namespace client {

using namespace engine;

void SceneObjectFingerMove::Start() {
    mainCamera = Camera::main();
    m_camera = Ref<Camera>(mainCamera);
    if (mainCamera) offsetY = mainCamera->transform()->position().y - transform()->position().y;
    // A finger already down may give Update no new press, so it is latched here, even over UI.
    if (InputUtils::OnHeld(0)) m_bPress = true;
}

void SceneObjectFingerMove::Update() {
    if (InputUtils::OnPress(0) && !InputUtils::OnUI() && !m_bPress) m_bPress = true;
    if (InputUtils::OnLift(0)) {
        m_bPress = false;
        return;
    }
    if (!m_bPress) return;
    Camera* cam = m_camera.get();
    mainCamera = cam;
    if (!cam) return;
    Vector2 p = InputUtils::GetTouchPosition(0);
    mousePos = Vector3(p.x, p.y, offsetY);
    transform()->SetPosition(cam->ScreenToWorldPoint(mousePos));
}

// Object templates.
VORNIX_REGISTER_COMPONENT(SceneObjectFingerMove);

}  // namespace client
