// Canvases: the roots of UI trees. A root canvas sizes its rectangle to the screen
// (overlay), to its camera's view at a plane distance (screen space with a camera; with no
// camera it behaves as an overlay), or leaves it as placed (world space). The scale factor
// (set by a CanvasScaler) is the number of screen pixels per canvas unit.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Camera;
class Graphic;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
inline constexpr std::pair<const char*, RenderMode> kRenderModeNames[] = {
    {"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
    {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
    {"WorldSpace", RenderMode::WorldSpace}};

class Canvas final : public UIBehaviour {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("renderMode", &Canvas::renderMode, &Canvas::SetRenderMode)
            .Property("worldCamera", &Canvas::worldCamera, &Canvas::SetWorldCamera)
            .Property("planeDistance", &Canvas::planeDistance, &Canvas::SetPlaneDistance)
            .Property("scaleFactor", &Canvas::scaleFactor, &Canvas::SetScaleFactor)
            .Property("sortingOrder", &Canvas::sortingOrder, &Canvas::SetSortingOrder)
            .Property("overrideSorting", &Canvas::overrideSorting, &Canvas::SetOverrideSorting)
            .Property("isRootCanvas", &Canvas::isRootCanvas)
            .Property("rootCanvas", &Canvas::rootCanvas)
            .Property("pixelRect", &Canvas::pixelRect)
            .Static("ForceUpdateCanvases", [] { Canvas::ForceUpdateCanvases(); });
    }

    Canvas() = default;
    Canvas(const Canvas& o);
    ~Canvas() override;

    RenderMode renderMode() const { return m_renderMode; }
    void SetRenderMode(RenderMode m);
    // The camera of a screen-space-camera canvas and the event camera of a world canvas.
    Camera* worldCamera() const;
    void SetWorldCamera(Camera* cam);
    float planeDistance() const { return m_planeDistance; }
    void SetPlaneDistance(float d) {
        m_planeDistance = d;
        UpdateCanvasRect();
    }
    float scaleFactor() const { return m_scaleFactor; }
    void SetScaleFactor(float s);
    float referencePixelsPerUnit() const { return m_referencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float v) { m_referencePixelsPerUnit = v > 0 ? v : 100; }
    int sortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int v) { m_sortingOrder = v; }
    bool overrideSorting() const { return m_overrideSorting; }
    void SetOverrideSorting(bool v) { m_overrideSorting = v; }
    bool pixelPerfect() const { return m_pixelPerfect; }
    void SetPixelPerfect(bool v) { m_pixelPerfect = v; }

    // True when no enabled canvas lies above this one.
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The camera that sees this canvas for events: none for overlays (screen pixels are the
    // canvas's world coordinates) and for camera canvases without a camera.
    Camera* eventCamera() const;
    // Screen-pixel rectangle that a root screen-space canvas covers.
    Rect pixelRect() const;

    // Places and sizes the rectangle of a root screen-space canvas (done every frame).
    void UpdateCanvasRect();

    // Runs the pending layout and mesh rebuilds of every canvas now.
    static void ForceUpdateCanvases();
    // Enabled canvases on active objects, in enabling order.
    static const std::vector<Canvas*>& allCanvases();
    // Raised after the layout and meshes are rebuilt, just before the canvases are drawn.
    static Event<>& willRenderCanvases();

    // The nearest enabled canvas at or above `t`.
    static Canvas* FindCanvasFor(const Transform* t);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

private:
    void RefreshGraphics();
    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Object> m_worldCamera;
    float m_planeDistance = 100;
    float m_scaleFactor = 1;
    float m_referencePixelsPerUnit = 100;
    int m_sortingOrder = 0;
    bool m_overrideSorting = false;
    bool m_pixelPerfect = false;
    bool m_disabling = false;
};

namespace ui_detail {
// Registers the UI's frame hooks once (canvas placement after input, rebuilds before drawing).
void EnsureHooks();
}  // namespace ui_detail

}  // namespace engine
