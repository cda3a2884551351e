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

// Binds layer masks, ray queries, colliders and the rigid body for scripts, in 3D and then 2D.
// Each collider base is registered before the shapes that derive from it. The Raycast wrappers
// written here turn the C++ output parameter into a tuple of a success flag and the hit.
void RegisterEnginePhysics(lua_State* L) {
    lua::Class<LayerMask>(L, "Engine", "LayerMask").Describe().RawStatic("GetMask", [](lua_State* Ls) -> int {
        int r = lua::Protect(Ls, "LayerMask.GetMask", [&] {
            int mask = 0;
            for (int i = 1; i <= lua_gettop(Ls); ++i) {
                // lua_isstring also accepts numbers, which lua_tostring then converts; other types
                // raise an error naming the argument position.
                if (!lua_isstring(Ls, i))
                    throw lua::ArgError{i, "string expected, got " + lua::TypeOf(Ls, i)};
                int l = LayerMask::NameToLayer(lua_tostring(Ls, i));
                // Names without a layer are skipped silently, so a misspelt name only leaves its
                // bit out. With no arguments, or no known names, the mask is 0.
                if (l >= 0) mask |= LayerMask::ShiftedBit(l);
            }
            lua_pushinteger(Ls, mask);
            return 1;
        });
        return r < 0 ? lua_error(Ls) : r;
    });

    lua::Class<RaycastHit>(L, "Engine", "RaycastHit").Describe();

    lua::Class<Physics>(L, "Engine", "Physics")
        .Describe()
        .Static("Raycast", [](const Ray& ray, std::optional<float> d, std::optional<int> mask) {
            RaycastHit hit;
            // Only missing arguments get the defaults; an explicit mask of 0 is passed on as it
            // is.
            bool ok = Physics::Raycast(ray, hit, d.value_or(Physics::Infinity),
                                       mask.value_or(Physics::DefaultRaycastLayers));
            // The hit is returned even when ok is false, so scripts must test the flag before
            // using it.
            return std::make_tuple(ok, hit);
        });

    lua::Class<Collider, Behaviour>(L, "Engine", "Collider")
        .Describe()
        .Method("Raycast", [](Collider& c, const Ray& ray, float maxDistance) {
            RaycastHit hit;
            // Here the distance is required, and no mask applies because one collider is tested.
            bool ok = c.Raycast(ray, hit, maxDistance);
            return std::make_tuple(ok, hit);
        });

    lua::Class<BoxCollider, Collider>(L, "Engine", "BoxCollider").Describe();

    lua::Class<SphereCollider, Collider>(L, "Engine", "SphereCollider").Describe();

    lua::Class<MeshCollider, Collider>(L, "Engine", "MeshCollider").Describe();

    lua::Enum(L, "Engine", "ForceMode", kForceModeNames);

    // Templates give no angular velocity: scripts only.
    lua::Class<Rigidbody, Component>(L, "Engine", "Rigidbody")
        .Describe()
        .Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::SetAngularVelocity);

    lua::Class<RaycastHit2D>(L, "Engine", "RaycastHit2D").Describe();
    lua::Class<Physics2D>(L, "Engine", "Physics2D").Describe();

    lua::Class<Collider2D, Behaviour>(L, "Engine", "Collider2D").Describe();

    lua::Class<BoxCollider2D, Collider2D>(L, "Engine", "BoxCollider2D").Describe();

    lua::Class<CircleCollider2D, Collider2D>(L, "Engine", "CircleCollider2D").Describe();
}

}  // namespace client::bindings
