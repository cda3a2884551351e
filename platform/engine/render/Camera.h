// Cameras: projection (orthographic or perspective), viewport rectangle, render order,
// culling mask, clear settings and target texture, and the conversions between screen
// pixels, viewport coordinates and world space.
//
// Conventions: a camera looks along its transform's forward (+z) axis with its up (+y)
// axis up. Screen points are pixels from the bottom-left corner of the screen (or of the
// target texture), with z the distance in world units in front of the camera measured
// along its forward axis. Viewport points run from (0, 0) at the bottom-left to (1, 1)
// at the top-right of the camera's rectangle. The camera's scale is ignored.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Frustum.h"
#include "engine/render/Ray.h"
#include "engine/render/Texture.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
inline constexpr std::pair<const char*, CameraClearFlags> kCameraClearFlagsNames[] = {
    {"Skybox", CameraClearFlags::Skybox},
    {"SolidColor", CameraClearFlags::SolidColor},
    {"Depth", CameraClearFlags::Depth},
    {"Nothing", CameraClearFlags::Nothing}};

class Camera : public Behaviour {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("orthographic", &Camera::orthographic, &Camera::SetOrthographic)
            .Property("orthographicSize", &Camera::orthographicSize, &Camera::SetOrthographicSize)
            .Property("fieldOfView", &Camera::fieldOfView, &Camera::SetFieldOfView)
            .Property("nearClipPlane", &Camera::nearClipPlane, &Camera::SetNearClipPlane)
            .Property("farClipPlane", &Camera::farClipPlane, &Camera::SetFarClipPlane)
            .Property("rect", &Camera::rect, &Camera::SetRect)
            .Property("depth", &Camera::depth, &Camera::SetDepth)
            .Property("cullingMask", &Camera::cullingMask, &Camera::SetCullingMask)
            .Property("clearFlags", &Camera::clearFlags, &Camera::SetClearFlags)
            .Property("backgroundColor", &Camera::backgroundColor, &Camera::SetBackgroundColor)
            .StaticProperty("main", &Camera::main)
            .StaticProperty("allCamerasCount", &Camera::allCamerasCount)
            .Property("pixelRect", &Camera::pixelRect)
            .Property("pixelWidth", &Camera::pixelWidth)
            .Property("pixelHeight", &Camera::pixelHeight)
            .Method("ResetAspect", &Camera::ResetAspect)
            .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
            .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
            .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
            .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
            .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
            .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint)
            .Method("ScreenPointToRay", [](Camera& c, Vector3 p) { return c.ScreenPointToRay(p); })
            .Method("ViewportPointToRay", &Camera::ViewportPointToRay);
    }

    Camera() = default;
    Camera(const Camera& o);
    ~Camera() override;

    // Projection.
    bool orthographic() const { return m_orthographic; }
    void SetOrthographic(bool v) { m_orthographic = v; }
    float orthographicSize() const { return m_orthographicSize; }  // half the view height, world units
    void SetOrthographicSize(float v) { m_orthographicSize = v; }
    float fieldOfView() const { return m_fieldOfView; }  // vertical, degrees
    void SetFieldOfView(float deg) { m_fieldOfView = std::clamp(deg, 0.00001f, 179.0f); }
    float nearClipPlane() const { return m_near; }
    void SetNearClipPlane(float v) { m_near = v; }
    float farClipPlane() const { return m_far; }
    void SetFarClipPlane(float v) { m_far = v; }
    // Width over height of the pixel rectangle, unless set explicitly.
    float aspect() const;
    void SetAspect(float a) { m_aspect = a; }
    void ResetAspect() { m_aspect = 0; }

    // Viewport rectangle in normalised coordinates, clamped to [0, 1].
    Rect rect() const { return m_rect; }
    void SetRect(Rect r);
    // The rectangle in pixels of the screen (or of the target texture).
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    float depth() const { return m_depth; }  // render order: lower draws first
    void SetDepth(float d) { m_depth = d; }
    int cullingMask() const { return m_cullingMask; }  // bit per layer, -1 = everything
    void SetCullingMask(int m) { m_cullingMask = m; }
    CameraClearFlags clearFlags() const { return m_clearFlags; }
    void SetClearFlags(CameraClearFlags f) { m_clearFlags = f; }
    Color backgroundColor() const { return m_background; }
    void SetBackgroundColor(Color c) { m_background = c; }
    Texture* targetTexture() const { return m_target.get(); }
    void SetTargetTexture(Texture* t) { m_target = Ref<Texture>(t); }

    // Matrices (camera space follows the OpenGL convention: the camera looks down -z).
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    // The six planes of what the camera sees (engine/render/Frustum.h), in world space, made
    // from the camera's placement and projection (not from the matrix, whose far plane is
    // imprecise in floats).
    FrustumPlanes frustumPlanes() const;

    // Conversions.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // A ray from the near plane through the point: from the camera's position outwards
    // (perspective) or along the camera's forward axis (orthographic).
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ScreenPointToRay(Vector2 screen) const { return ScreenPointToRay(Vector3(screen, 0)); }
    Ray ViewportPointToRay(Vector3 viewport) const;

    // The first enabled camera, on an active object, tagged "MainCamera"; null when none.
    static Camera* main();
    // Enabled cameras on active objects, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();
    static int allCamerasCount() { return int(allCameras().size()); }
    // Enabled cameras sorted by depth (stable: equal depths keep enabling order).
    static std::vector<Camera*> CamerasInRenderOrder();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Vector2 ViewExtents(float distance) const;  // half width and half height at a distance

    bool m_orthographic = false;
    float m_orthographicSize = 5;
    float m_fieldOfView = 60;
    float m_near = 0.3f;
    float m_far = 1000;
    float m_aspect = 0;
    Rect m_rect{0, 0, 1, 1};
    float m_depth = 0;
    int m_cullingMask = -1;
    CameraClearFlags m_clearFlags = CameraClearFlags::Skybox;
    Color m_background{0.19f, 0.30f, 0.47f, 0};
    Ref<Texture> m_target;
    bool m_registered = false;
};

}  // namespace engine
