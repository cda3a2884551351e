/*
 * Compares the screen's aspect with the design's, then either hides the side bars or narrows the
 * camera and sizes the bars.
 */
#include "ui/UIRootScript.h"

#include "engine/assets/ComponentFields.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace client {

using namespace engine;

UIRootScript::~UIRootScript() = default;

void UIRootScript::Fit() {
    float W = float(Screen::width()), H = float(Screen::height());
    GameObject* bars = padMaskLayer.get();
    // Cross-multiplied aspects avoid a division; 1080 x 1920 equals 720 x 1280 exactly and counts
    // as fitting. The zero tests protect the divisions below.
    if (ManualWidth * H >= ManualHeight * W || W <= 0 || H <= 0 || ManualWidth <= 0 || ManualHeight <= 0) {
        if (bars) bars->SetActive(false);
        return;
    }
    // On 1536 x 2048 the design height spans 960 units, so w is 720 / 960 = 0.75 and the band
    // starts at 0.125.
    float w = ManualWidth / (ManualHeight * W / H);
    if (Camera* cam = uiCamera.get()) cam->SetRect(Rect((1 - w) * 0.5f, 0, w, 1));
    float g = H / ManualHeight * ManualWidth;
    if (!bars) return;
    auto place = [&](const char* name, float x) {
        Transform* t = bars->transform()->Find(name);
        if (auto* rt = t ? dynamic_cast<RectTransform*>(t) : nullptr) {
            rt->SetAnchoredPosition(Vector2(x, 0));
            rt->SetSizeDelta(Vector2(g, H));
        }
    };
    place("Left", -g);
    place("Right", g);
}

VORNIX_REGISTER_COMPONENT(UIRootScript, .Describe<UIRootScript>());

}  // namespace client
