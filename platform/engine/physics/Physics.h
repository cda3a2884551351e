// 3D physics queries and settings (on Bullet): ray casts against the enabled colliders,
// gravity, and the simulation step of rigid bodies (run in the frame loop's fixed steps).
//
// Colliders follow their transforms: moving, rotating, scaling or re-parenting an object
// is seen by the next query or step, with no call needed.
#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Ray.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
    // Mesh colliders (not convex): the triangle hit, the barycentric coordinate of the
    // point in it, and the texture coordinate there (first UV set). Otherwise -1 / zero.
    int triangleIndex = -1;
    Vector3 barycentricCoordinate{0, 0, 0};
    Vector2 textureCoord{0, 0};

    Collider* collider() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
    void SetCollider(Collider* c);

    template <class M>
    static void Describe(M& m) {
        m.Field("point", &RaycastHit::point)
            .Field("normal", &RaycastHit::normal)
            .Field("distance", &RaycastHit::distance)
            .Field("triangleIndex", &RaycastHit::triangleIndex)
            .Field("barycentricCoordinate", &RaycastHit::barycentricCoordinate)
            .Field("textureCoord", &RaycastHit::textureCoord)
            .Property("collider", &RaycastHit::collider)
            .Property("transform", &RaycastHit::transform)
            .Property("rigidbody", &RaycastHit::rigidbody);
    }

private:
    ObjectId m_collider;
};

class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = -1;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // Raycast (the hit as a second result) is bound beside.
    template <class M>
    static void Describe(M& m) {
        m.Constant("IgnoreRaycastLayer", IgnoreRaycastLayer)
            .Constant("DefaultRaycastLayers", DefaultRaycastLayers)
            .Constant("AllLayers", AllLayers)
            .Static("RaycastAll",
                    [](const Ray& ray, std::optional<float> d, std::optional<int> mask) {
                        return RaycastAll(ray, d.value_or(Infinity), mask.value_or(DefaultRaycastLayers));
                    })
            .StaticProperty("gravity", &Physics::gravity, &Physics::SetGravity)
            .StaticProperty("queriesHitTriggers", &Physics::queriesHitTriggers,
                            &Physics::SetQueriesHitTriggers)
            .StaticProperty("autoSimulation", &Physics::autoSimulation, &Physics::SetAutoSimulation)
            .Static("SyncTransforms", &Physics::SyncTransforms)
            .Static("Simulate", &Physics::Simulate);
    }

    // The closest collider hit by the ray within maxDistance on the layers of layerMask.
    // A collider that contains the ray's origin is not hit from inside; mesh colliders
    // are hit on their front faces only. On a miss `hit` is cleared.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers);
    // Every collider hit (each once, at its nearest hit), nearest first.
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    static Vector3 gravity();
    static void SetGravity(Vector3 g);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool v);
    // Steps the simulation in the fixed steps of the frame loop (default true).
    static bool autoSimulation();
    static void SetAutoSimulation(bool v);

    // Pushes transform changes into the physics scene now (queries and steps do this).
    static void SyncTransforms();
    // Advances the rigid bodies by `step` seconds.
    static void Simulate(float step);

    // Enabled colliders in the scene (diagnostics, tests).
    static int colliderCount();
};

}  // namespace engine
