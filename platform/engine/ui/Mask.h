// Masks: the content below a mask is seen (and hit by ray casts) only inside the mask.
// RectMask2D clips to its rectangle (less padding: left, bottom, right, top); Mask clips to
// the shape of the graphic on its object, which is drawn only with showMaskGraphic. Ray
// casts reaching an element below either mask pass only inside the mask's rectangle.
// Rendering of the clip is the renderer's (it finds the masks above each graphic).
#pragma once

#include "engine/ui/UIBehaviour.h"

namespace engine {

class RectMask2D : public UIBehaviour, public ICanvasRaycastFilter {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("padding", &RectMask2D::padding);
    }

    Vector4 padding{0, 0, 0, 0};
    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) override;
    // The clip rectangle in the mask's local space.
    Rect clipRect() const;
};

class Mask : public UIBehaviour, public ICanvasRaycastFilter {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("showMaskGraphic", &Mask::showMaskGraphic);
    }

    bool showMaskGraphic = true;
    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) override;
};

}  // namespace engine
