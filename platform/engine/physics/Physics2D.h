// 2D physics (on Box2D): box and circle colliders in the x-y plane, on their game
// object's layer, following their transforms (position x, y; rotation about z; scale x, y),
// and 2D ray casts.
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Ray.h"

namespace engine {

class Collider2D;
class Transform;

namespace physics2d_detail {
struct Body2D;
struct Scene2D;
}  // namespace physics2d_detail

struct RaycastHit2D {
    Vector2 point{0, 0};
    Vector2 normal{0, 0};
    Vector2 centroid{0, 0};
    float distance = 0;
    float fraction = 0;

    Collider2D* collider() const;
    Transform* transform() const;
    explicit operator bool() const { return collider() != nullptr; }
    void SetCollider(Collider2D* c);

    template <class M>
    static void Describe(M& m) {
        m.Field("point", &RaycastHit2D::point)
            .Field("normal", &RaycastHit2D::normal)
            .Field("centroid", &RaycastHit2D::centroid)
            .Field("distance", &RaycastHit2D::distance)
            .Field("fraction", &RaycastHit2D::fraction)
            .Property("collider", &RaycastHit2D::collider)
            .Property("transform", &RaycastHit2D::transform);
    }

private:
    ObjectId m_collider;
};

class Collider2D : public Behaviour {
public:
    enum class Kind { Box, Circle };

    Collider2D();
    Collider2D(const Collider2D& o);
    ~Collider2D() override;

    virtual Kind kind() const = 0;
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("offset", &Collider2D::offset, &Collider2D::SetOffset)
            .Property("isTrigger", &Collider2D::isTrigger, &Collider2D::SetIsTrigger)
            .Method("OverlapPoint", &Collider2D::OverlapPoint);
    }

    Vector2 offset() const { return m_offset; }
    void SetOffset(Vector2 o) { m_offset = o, MarkShapeDirty(); }
    bool isTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool v) { m_isTrigger = v; }

    // Whether the world point lies inside this collider.
    bool OverlapPoint(Vector2 point) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void MarkShapeDirty();

private:
    friend struct physics2d_detail::Scene2D;
    std::unique_ptr<physics2d_detail::Body2D> m_body;
    Vector2 m_offset{0, 0};
    bool m_isTrigger = false;
};

class BoxCollider2D : public Collider2D {
public:
    Kind kind() const override { return Kind::Box; }
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("size", &BoxCollider2D::size, &BoxCollider2D::SetSize);
    }
    Vector2 size() const { return m_size; }
    void SetSize(Vector2 s) { m_size = glm::abs(s), MarkShapeDirty(); }

private:
    Vector2 m_size{1, 1};
};

class CircleCollider2D : public Collider2D {
public:
    Kind kind() const override { return Kind::Circle; }
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("radius", &CircleCollider2D::radius, &CircleCollider2D::SetRadius);
    }
    float radius() const { return m_radius; }
    void SetRadius(float r) { m_radius = std::fabs(r), MarkShapeDirty(); }

private:
    float m_radius = 0.5f;
};

class Physics2D {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = -1;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    template <class M>
    static void Describe(M& m) {
        m.Constant("DefaultRaycastLayers", DefaultRaycastLayers)
            .Constant("AllLayers", AllLayers)
            // The hit (its collider nil when nothing is hit).
            .Static("Raycast",
                    [](Vector2 o, Vector2 d, std::optional<float> dist, std::optional<int> mask) {
                        return Raycast(o, d, dist.value_or(Infinity), mask.value_or(DefaultRaycastLayers));
                    })
            .Static("RaycastAll",
                    [](Vector2 o, Vector2 d, std::optional<float> dist, std::optional<int> mask) {
                        return RaycastAll(o, d, dist.value_or(Infinity), mask.value_or(DefaultRaycastLayers));
                    })
            .Static("OverlapPoint",
                    [](Vector2 p, std::optional<int> mask) {
                        return OverlapPoint(p, mask.value_or(DefaultRaycastLayers));
                    })
            .Static("GetRayIntersection",
                    [](const Ray& ray, std::optional<float> dist, std::optional<int> mask) {
                        return GetRayIntersection(ray, dist.value_or(Infinity),
                                                  mask.value_or(DefaultRaycastLayers));
                    })
            .StaticProperty("queriesHitTriggers", &Physics2D::queriesHitTriggers,
                            &Physics2D::SetQueriesHitTriggers)
            .StaticProperty("queriesStartInColliders", &Physics2D::queriesStartInColliders,
                            &Physics2D::SetQueriesStartInColliders);
    }

    // The first collider along the ray from `origin` in `direction` within `distance` on
    // the layers of layerMask. A collider that contains the origin is hit at distance 0
    // (normal opposite the direction). No hit: a result whose collider is null.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = Infinity,
                                int layerMask = DefaultRaycastLayers);
    // Every collider along the ray, each once, nearest first.
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = Infinity,
                                                int layerMask = DefaultRaycastLayers);
    // The first collider containing the point (the most recently enabled first), or null.
    static Collider2D* OverlapPoint(Vector2 point, int layerMask = DefaultRaycastLayers);
    // A 3D ray (from a camera) against the 2D colliders, each taken in the plane z of its
    // transform: the nearest along the ray.
    static RaycastHit2D GetRayIntersection(const Ray& ray, float distance = Infinity,
                                           int layerMask = DefaultRaycastLayers);

    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool v);
    static bool queriesStartInColliders();
    static void SetQueriesStartInColliders(bool v);

    static void SyncTransforms();
    static int colliderCount();
};

}  // namespace engine
