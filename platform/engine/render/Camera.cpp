/*
 * Tracks enabled cameras and converts points between world, viewport and screen space. OnEnable
 * and OnDisable maintain a shared list, from which the main camera and the render order are taken.
 * World and viewport conversions rest on ViewExtents, which gives half the visible width and
 * height at a distance, while pixelRect links viewport and screen. Matrices and frustum planes are
 * computed afresh on each call from the transform and the projection settings.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {
// Holds plain pointers in enabling order and owns none of them. The vector is never deleted, so a
// camera destroyed during program exit can still remove itself.
std::vector<Camera*>& Registry() {
    static auto* v = new std::vector<Camera*>();
    return *v;
}
}  // namespace

// The registered flag is left out and starts false: the copy is not in the list yet, and a copied
// true would make OnEnable skip adding it.
Camera::Camera(const Camera& o)
    : Behaviour(o),
      m_orthographic(o.m_orthographic),
      m_orthographicSize(o.m_orthographicSize),
      m_fieldOfView(o.m_fieldOfView),
      m_near(o.m_near),
      m_far(o.m_far),
      m_aspect(o.m_aspect),
      m_rect(o.m_rect),
      m_depth(o.m_depth),
      m_cullingMask(o.m_cullingMask),
      m_clearFlags(o.m_clearFlags),
      m_background(o.m_background),
      m_target(o.m_target) {}

Camera::~Camera() {
    // Covers a camera destroyed while still enabled, which would otherwise leave a dangling
    // pointer in the list.
    if (m_registered) std::erase(Registry(), this);
}

void Camera::OnEnable() {
    if (!m_registered) {
        Registry().push_back(this);
        m_registered = true;
    }
}

void Camera::OnDisable() {
    if (m_registered) {
        std::erase(Registry(), this);
        m_registered = false;
    }
}

// This is the live list: enabling or disabling a camera while looping over it invalidates the
// iterators. CamerasInRenderOrder returns a separate vector.
const std::vector<Camera*>& Camera::allCameras() {
    return Registry();
}

Camera* Camera::main() {
    for (Camera* c : Registry())
        if (c->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::CamerasInRenderOrder() {
    std::vector<Camera*> v = Registry();
    std::stable_sort(v.begin(), v.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
    return v;
}

void Camera::SetRect(Rect r) {
    // Clamps the corners rather than the size, so the part outside is cut off: x -0.25 with width
    // 1 becomes x 0 with width 0.75. A rectangle wholly outside ends up with no area.
    float x0 = math::Clamp01(r.x), y0 = math::Clamp01(r.y);
    float x1 = math::Clamp01(r.x + r.width), y1 = math::Clamp01(r.y + r.height);
    m_rect = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

Rect Camera::pixelRect() const {
    float w = float(Screen::width()), h = float(Screen::height());
    // With a target texture the screen size plays no part. A rect of (0.5, 0, 0.5, 1) on a 1920 by
    // 1080 target gives (960, 0, 960, 1080).
    if (Texture* t = m_target.get()) w = float(t->width()), h = float(t->height());
    return Rect(m_rect.x * w, m_rect.y * h, m_rect.width * w, m_rect.height * h);
}

int Camera::pixelWidth() const {
    return int(std::lround(pixelRect().width));
}
int Camera::pixelHeight() const {
    return int(std::lround(pixelRect().height));
}

float Camera::aspect() const {
    // Zero, as set by ResetAspect, means the ratio follows the pixel rectangle; an empty rectangle
    // gives 1 to avoid dividing by zero.
    if (m_aspect > 0) return m_aspect;
    Rect r = pixelRect();
    return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

// Orthographic extents ignore the distance. In perspective, a 90 degree field of view at distance
// 10 with aspect 2 gives a half height of 10 and a half width of 20.
Vector2 Camera::ViewExtents(float distance) const {
    float a = aspect();
    if (m_orthographic) return Vector2(m_orthographicSize * a, m_orthographicSize);
    float t = std::tan(m_fieldOfView * 0.5f * math::Deg2Rad) * distance;
    return Vector2(t * a, t);
}

Matrix4x4 Camera::projectionMatrix() const {
    float a = aspect();
    if (m_orthographic)
        return glm::ortho(-m_orthographicSize * a, m_orthographicSize * a, -m_orthographicSize,
                          m_orthographicSize, m_near, m_far);
    return glm::perspective(m_fieldOfView * math::Deg2Rad, a, m_near, m_far);
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    Transform* t = transform();
    Matrix4x4 m(1.0f);
    if (t) m = glm::translate(Matrix4x4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
    // Flips z because camera space looks down -z while the transform looks along +z: camera-space
    // (0, 0, -5) lands 5 units in front. The transform's scale is never read.
    return glm::scale(m, Vector3(1, 1, -1));
}

FrustumPlanes Camera::frustumPlanes() const {
    const Transform* t = transform();
    const Vector3 eye = t ? t->position() : Vector3(0);
    const Quaternion q = t ? t->rotation() : glm::identity<Quaternion>();
    const Vector3 r = q * Vector3(1, 0, 0), u = q * Vector3(0, 1, 0), f = q * Vector3(0, 0, 1);
    const float a = aspect();
    // Builds the plane through p with normal n. The normals used below point into the visible
    // volume, in the order left, right, bottom, top, near, far.
    auto through = [](Vector3 n, Vector3 p) { return Plane{n, -glm::dot(n, p)}; };
    FrustumPlanes out;
    if (m_orthographic) {
        const float h = m_orthographicSize, w = h * a;
        out[0] = through(r, eye - r * w);
        out[1] = through(-r, eye + r * w);
        out[2] = through(u, eye - u * h);
        out[3] = through(-u, eye + u * h);
    } else {
        // The side planes pass through the eye, with normals tilted forward by the slope of the
        // edge. At 90 degrees and aspect 1 the left normal is (r + f) normalised, perpendicular to
        // the edge direction f - r.
        const float ty = std::tan(m_fieldOfView * 0.5f * math::Deg2Rad), tx = ty * a;
        out[0] = through(glm::normalize(r + f * tx), eye);
        out[1] = through(glm::normalize(-r + f * tx), eye);
        out[2] = through(glm::normalize(u + f * ty), eye);
        out[3] = through(glm::normalize(-u + f * ty), eye);
    }
    out[4] = through(f, eye + f * m_near);
    out[5] = through(-f, eye + f * m_far);
    return out;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    return glm::inverse(cameraToWorldMatrix());
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    Transform* t = transform();
    Vector3 pos = t ? t->position() : Vector3(0);
    Quaternion rot = t ? t->rotation() : math::Identity();
    Vector2 e = ViewExtents(v.z);
    // Maps 0..1 to -1..1 before scaling, so a viewport x of 0.75 lies half of the half width to
    // the right. In perspective, z 0 gives the camera's position whatever x and y are.
    Vector3 local((v.x * 2 - 1) * e.x, (v.y * 2 - 1) * e.y, v.z);
    return pos + rot * local;
}

Vector3 Camera::WorldToViewportPoint(Vector3 w) const {
    Transform* t = transform();
    Vector3 pos = t ? t->position() : Vector3(0);
    Quaternion rot = t ? t->rotation() : math::Identity();
    Vector3 local = glm::inverse(rot) * (w - pos);
    float z = local.z;
    Vector2 e;
    if (m_orthographic) {
        e = ViewExtents(0);
    } else {
        // Keeps the divisor away from zero for points level with the camera, preserving the sign.
        // Behind a perspective camera the extents turn negative and x and y come out mirrored, so
        // callers need the returned z to tell front from back.
        float d = std::fabs(z) < 1e-7f ? (z < 0 ? -1e-7f : 1e-7f) : z;
        e = ViewExtents(d);
    }
    float vx = e.x != 0 ? local.x / e.x : 0;
    float vy = e.y != 0 ? local.y / e.y : 0;
    return Vector3((vx + 1) * 0.5f, (vy + 1) * 0.5f, z);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect r = pixelRect();
    // A rectangle without width or height gives 0 on that axis instead of a division by zero.
    return Vector3(r.width != 0 ? (s.x - r.x) / r.width : 0, r.height != 0 ? (s.y - r.y) / r.height : 0, s.z);
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Rect r = pixelRect();
    return Vector3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
    return ViewportToScreenPoint(WorldToViewportPoint(w));
}

// The z given must be the distance in front of the camera, as it passes through unchanged and sets
// the depth of the result.
Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(s));
}

Ray Camera::ViewportPointToRay(Vector3 v) const {
    Vector3 origin = ViewportToWorldPoint(Vector3(v.x, v.y, m_near));
    Transform* t = transform();
    if (m_orthographic) return Ray(origin, t ? t->forward() : Vector3(0, 0, 1));
    Vector3 pos = t ? t->position() : Vector3(0);
    // Distance 1 serves only to get a direction from the eye; another positive distance would give
    // a parallel one. The incoming z is not used.
    return Ray(origin, ViewportToWorldPoint(Vector3(v.x, v.y, 1)) - pos);
}

Ray Camera::ScreenPointToRay(Vector3 s) const {
    return ViewportPointToRay(ScreenToViewportPoint(s));
}

}  // namespace engine
