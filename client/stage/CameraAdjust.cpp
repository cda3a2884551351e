/*
 * Awake compares the screen's proportions with the designed ones and multiplies the orthographic
 * size or the field of view by the resulting factor. Without a Camera on the object it does
 * nothing.
 */
#include "stage/CameraAdjust.h"

#include "engine/assets/ComponentFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace client {

using namespace engine;

void CameraAdjust::Awake() {
    mainCamera = GetComponent<Camera>();
    if (!mainCamera) return;
    float W = float(Screen::width()), H = float(Screen::height());
    if (mainCamera->orthographic()) {
        // Cross-multiplied comparison of width to height. A 720 x 1560 screen gives 0.5625 * 1560
        // / 720 = 1.21875; on a wider screen adjustScale stays 1.
        if (ManualWidth * H >= ManualHeight * W) {
            adjustScale = (ManualWidth / ManualHeight) * H / W;
            ScreenWidth = ManualWidth;
        } else {
            ScreenWidth = ManualHeight / H * W;
        }
        if (Camera* main = Camera::main()) main->SetOrthographicSize(main->orthographicSize() * adjustScale);
    } else {
        float h = ManualHeight;
        if (ManualWidth * H > ManualHeight * W) h = ManualWidth * H / W;
        adjustScale = h / ManualHeight;
        mainCamera->SetFieldOfView(mainCamera->fieldOfView() * adjustScale);
    }
}

// Object templates.
VORNIX_REGISTER_COMPONENT(CameraAdjust, .Field("ManualWidth", &CameraAdjust::ManualWidth)
                                            .Field("ManualHeight", &CameraAdjust::ManualHeight));

}  // namespace client
