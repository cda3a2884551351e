// Physics: LayerMask, Physics with RaycastHit, the 3D colliders and Rigidbody, Physics2D with
// RaycastHit2D and the 2D colliders.
//
// Output parameters become extra results: `local ok, hit = Engine.Physics.Raycast(ray)`.
#include <optional>
#include <string>
#include <tuple>

#include "bindings/Bindings.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Physics2D.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

namespace {
float Dist(std::optional<float> d) {
    return d.value_or(Physics::Infinity);
}
}  // namespace

void RegisterEnginePhysics(lua_State* L) {
    lua::Class<LayerMask>(L, "Engine", "LayerMask")
        .Static("NameToLayer", [](const std::string& n) { return LayerMask::NameToLayer(n); })
        .Static("LayerToName", &LayerMask::LayerToName)
        .RawStatic("GetMask", [](lua_State* Ls) -> int {
            int r = lua::Protect(Ls, "LayerMask.GetMask", [&] {
                int mask = 0;
                for (int i = 1; i <= lua_gettop(Ls); ++i) {
                    if (!lua_isstring(Ls, i))
                        throw lua::ArgError{i, "string expected, got " + lua::TypeOf(Ls, i)};
                    int l = LayerMask::NameToLayer(lua_tostring(Ls, i));
                    if (l >= 0) mask |= LayerMask::ShiftedBit(l);
                }
                lua_pushinteger(Ls, mask);
                return 1;
            });
            return r < 0 ? lua_error(Ls) : r;
        });

    lua::Class<RaycastHit>(L, "Engine", "RaycastHit")
        .Field("point", &RaycastHit::point)
        .Field("normal", &RaycastHit::normal)
        .Field("distance", &RaycastHit::distance)
        .Field("triangleIndex", &RaycastHit::triangleIndex)
        .Field("barycentricCoordinate", &RaycastHit::barycentricCoordinate)
        .Field("textureCoord", &RaycastHit::textureCoord)
        .Property("collider", &RaycastHit::collider)
        .Property("transform", &RaycastHit::transform)
        .Property("rigidbody", &RaycastHit::rigidbody);

    lua::Class<Physics>(L, "Engine", "Physics")
        .Constant("IgnoreRaycastLayer", Physics::IgnoreRaycastLayer)
        .Constant("DefaultRaycastLayers", Physics::DefaultRaycastLayers)
        .Constant("AllLayers", Physics::AllLayers)
        .Static("Raycast",
                [](const Ray& ray, std::optional<float> d, std::optional<int> mask) {
                    RaycastHit hit;
                    bool ok =
                        Physics::Raycast(ray, hit, Dist(d), mask.value_or(Physics::DefaultRaycastLayers));
                    return std::make_tuple(ok, hit);
                })
        .Static("RaycastAll",
                [](const Ray& ray, std::optional<float> d, std::optional<int> mask) {
                    return Physics::RaycastAll(ray, Dist(d), mask.value_or(Physics::DefaultRaycastLayers));
                })
        .StaticProperty("gravity", &Physics::gravity, &Physics::SetGravity)
        .StaticProperty("queriesHitTriggers", &Physics::queriesHitTriggers, &Physics::SetQueriesHitTriggers)
        .StaticProperty("autoSimulation", &Physics::autoSimulation, &Physics::SetAutoSimulation)
        .Static("SyncTransforms", &Physics::SyncTransforms)
        .Static("Simulate", &Physics::Simulate);

    lua::Class<Collider, Behaviour>(L, "Engine", "Collider")
        .Describe()
        .Property("attachedRigidbody", &Collider::attachedRigidbody)
        .Method("Raycast", [](Collider& c, const Ray& ray, float maxDistance) {
            RaycastHit hit;
            bool ok = c.Raycast(ray, hit, maxDistance);
            return std::make_tuple(ok, hit);
        });

    lua::Class<BoxCollider, Collider>(L, "Engine", "BoxCollider").Describe();

    lua::Class<SphereCollider, Collider>(L, "Engine", "SphereCollider").Describe();

    lua::Class<MeshCollider, Collider>(L, "Engine", "MeshCollider")
        .Describe()
        .Property("triangleCount", &MeshCollider::triangleCount);

    lua::Enum(L, "Engine", "ForceMode", kForceModeNames);

    lua::Class<Rigidbody, Component>(L, "Engine", "Rigidbody")
        .Describe()
        .Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::SetAngularVelocity)
        .Property("position", &Rigidbody::position)
        .Method("AddForce", [](Rigidbody& r, Vector3 f,
                               std::optional<ForceMode> m) { r.AddForce(f, m.value_or(ForceMode::Force)); })
        .Method("AddTorque", [](Rigidbody& r, Vector3 t,
                                std::optional<ForceMode> m) { r.AddTorque(t, m.value_or(ForceMode::Force)); })
        .Method("MovePosition", &Rigidbody::MovePosition)
        .Method("MoveRotation", &Rigidbody::MoveRotation)
        .Method("IsSleeping", &Rigidbody::IsSleeping)
        .Method("WakeUp", &Rigidbody::WakeUp)
        .Method("Sleep", &Rigidbody::Sleep);

    lua::Class<RaycastHit2D>(L, "Engine", "RaycastHit2D")
        .Field("point", &RaycastHit2D::point)
        .Field("normal", &RaycastHit2D::normal)
        .Field("centroid", &RaycastHit2D::centroid)
        .Field("distance", &RaycastHit2D::distance)
        .Field("fraction", &RaycastHit2D::fraction)
        .Property("collider", &RaycastHit2D::collider)
        .Property("transform", &RaycastHit2D::transform);

    lua::Class<Physics2D>(L, "Engine", "Physics2D")
        .Constant("DefaultRaycastLayers", Physics2D::DefaultRaycastLayers)
        .Constant("AllLayers", Physics2D::AllLayers)
        // The hit (its collider nil when nothing is hit).
        .Static("Raycast",
                [](Vector2 o, Vector2 d, std::optional<float> dist, std::optional<int> mask) {
                    return Physics2D::Raycast(o, d, Dist(dist),
                                              mask.value_or(Physics2D::DefaultRaycastLayers));
                })
        .Static("RaycastAll",
                [](Vector2 o, Vector2 d, std::optional<float> dist, std::optional<int> mask) {
                    return Physics2D::RaycastAll(o, d, Dist(dist),
                                                 mask.value_or(Physics2D::DefaultRaycastLayers));
                })
        .Static("OverlapPoint",
                [](Vector2 p, std::optional<int> mask) {
                    return Physics2D::OverlapPoint(p, mask.value_or(Physics2D::DefaultRaycastLayers));
                })
        .Static("GetRayIntersection",
                [](const Ray& ray, std::optional<float> dist, std::optional<int> mask) {
                    return Physics2D::GetRayIntersection(ray, Dist(dist),
                                                         mask.value_or(Physics2D::DefaultRaycastLayers));
                })
        .StaticProperty("queriesHitTriggers", &Physics2D::queriesHitTriggers,
                        &Physics2D::SetQueriesHitTriggers)
        .StaticProperty("queriesStartInColliders", &Physics2D::queriesStartInColliders,
                        &Physics2D::SetQueriesStartInColliders);

    lua::Class<Collider2D, Behaviour>(L, "Engine", "Collider2D")
        .Describe()
        .Method("OverlapPoint", &Collider2D::OverlapPoint);

    lua::Class<BoxCollider2D, Collider2D>(L, "Engine", "BoxCollider2D").Describe();

    lua::Class<CircleCollider2D, Collider2D>(L, "Engine", "CircleCollider2D").Describe();
}

}  // namespace client::bindings
