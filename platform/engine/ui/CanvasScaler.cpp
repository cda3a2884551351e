/*
 * Turns a pixel size into a scale factor and hands it to the canvas on the same object. Canvas
 * also calls ComputeScaleFactor directly while refitting itself.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"

namespace engine {

float CanvasScaler::ComputeScaleFactor(Vector2 size) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            return scaleFactor > 0 ? scaleFactor : 1.0f;
        case ScaleMode::ConstantPhysicalSize: {
            float dpi = Screen::dpi() > 0 ? Screen::dpi() : fallbackScreenDPI;
            return physicalUnitDpi > 0 && dpi > 0 ? dpi / physicalUnitDpi : 1.0f;
        }
        case ScaleMode::ScaleWithScreenSize:
            break;
    }
    Vector2 ref = referenceResolution;
    // Written as a negated test so that NaN sizes are rejected too; the logarithms below need
    // positive ratios.
    if (!(size.x > 0 && size.y > 0 && ref.x > 0 && ref.y > 0)) return 1.0f;
    float sx = size.x / ref.x, sy = size.y / ref.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(sx, sy);
        case ScreenMatchMode::Shrink:
            return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight: {
            float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            float lw = std::log2(sx), lh = std::log2(sy);
            // Blends the ratios as powers of two, so that doubling and halving cancel out: sx 2,
            // sy 0.5 and m 0.5 give logs 1 and -1, hence factor 1, where a plain average would
            // give 1.25.
            return std::pow(2.0f, lw + (lh - lw) * m);
        }
    }
    return 1.0f;
}

void CanvasScaler::Handle() {
    Canvas* c = GetComponent<Canvas>();
    if (!c || !c->isRootCanvas() || !isActiveAndEnabled()) return;
    if (c->renderMode() == RenderMode::WorldSpace) {
        c->SetReferencePixelsPerUnit(referencePixelsPerUnit);
        return;
    }
    Rect px = c->pixelRect();
    c->SetScaleFactor(ComputeScaleFactor(px.size()));
    c->SetReferencePixelsPerUnit(referencePixelsPerUnit);
}

}  // namespace engine
