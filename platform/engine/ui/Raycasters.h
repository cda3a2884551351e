// Ray casters: find the UI elements under a pointer. A GraphicRaycaster on a canvas
// tests the canvas's ray-cast targets (and those of nested canvases without a caster of
// their own): the pointer inside the rectangle, the graphic facing the camera, every
// ray-cast filter on the way up (canvas groups included) agreeing. Results are ordered
// front to back (the later drawn first).
#pragma once

#include <vector>

#include "engine/ui/EventData.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Canvas;
class Graphic;

class BaseRaycaster : public UIBehaviour {
public:
    ~BaseRaycaster() override;
    virtual void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
    virtual Camera* eventCamera() const { return nullptr; }
    virtual int sortOrderPriority() const { return -2147483647 - 1; }
    virtual int renderOrderPriority() const { return -2147483647 - 1; }

    // Enabled ray casters on active objects, in enabling order.
    static const std::vector<BaseRaycaster*>& allRaycasters();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class GraphicRaycaster : public BaseRaycaster {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
    }

    bool ignoreReversedGraphics = true;

    void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) override;
    Camera* eventCamera() const override;
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;
    Canvas* canvas() const;

    // The graphics under a screen point on `canvas`, front to back (no facing test).
    static void RaycastGraphics(Canvas* canvas, Camera* eventCamera, Vector2 pointerPosition,
                                std::vector<Graphic*>& results);
};

}  // namespace engine
