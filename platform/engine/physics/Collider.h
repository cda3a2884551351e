// 3D colliders: box, sphere and mesh (triangle or convex), each on its game object's
// transform, on its game object's layer. A collider is in the physics scene while it is
// enabled on an active object.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"

namespace engine {

class Rigidbody;

namespace physics_detail {
struct ColliderBody;
struct PhysicsScene;
}  // namespace physics_detail

class Collider : public Behaviour {
public:
    enum class Kind { Box, Sphere, Mesh };

    Collider();
    Collider(const Collider& o);
    ~Collider() override;

    virtual Kind kind() const = 0;

    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
            .Property("attachedRigidbody", &Collider::attachedRigidbody);
    }

    bool isTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool v);
    // The rigid body this collider moves with: the nearest Rigidbody on its object or an ancestor.
    Rigidbody* attachedRigidbody() const;

    // Casts the ray against this collider only.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    // The shape changed (size, centre, radius, mesh): rebuilt at the next sync.
    void MarkShapeDirty();

private:
    friend struct physics_detail::PhysicsScene;
    std::unique_ptr<physics_detail::ColliderBody> m_body;
    bool m_isTrigger = false;
};

class BoxCollider : public Collider {
public:
    Kind kind() const override { return Kind::Box; }
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("center", &BoxCollider::center, &BoxCollider::SetCenter)
            .Property("size", &BoxCollider::size, &BoxCollider::SetSize);
    }
    Vector3 center() const { return m_center; }
    void SetCenter(Vector3 c) { m_center = c, MarkShapeDirty(); }
    Vector3 size() const { return m_size; }
    void SetSize(Vector3 s) { m_size = glm::abs(s), MarkShapeDirty(); }

private:
    Vector3 m_center{0, 0, 0};
    Vector3 m_size{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    Kind kind() const override { return Kind::Sphere; }
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("center", &SphereCollider::center, &SphereCollider::SetCenter)
            .Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
    }
    Vector3 center() const { return m_center; }
    void SetCenter(Vector3 c) { m_center = c, MarkShapeDirty(); }
    float radius() const { return m_radius; }
    void SetRadius(float r) { m_radius = std::fabs(r), MarkShapeDirty(); }

private:
    Vector3 m_center{0, 0, 0};
    float m_radius = 0.5f;
};

// Triangles (front faces only, clockwise seen from the front: the normal is
// cross(v1 - v0, v2 - v0)) or, when convex, the convex hull of the vertices. The geometry
// is copied when given; when none is ever given, the mesh of the object's MeshFilter is
// taken. A mesh with no usable triangle leaves the collider out of the physics scene (it
// is never hit).
class MeshCollider : public Collider {
public:
    Kind kind() const override { return Kind::Mesh; }
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("sharedMesh", &MeshCollider::sharedMesh, &MeshCollider::SetSharedMesh)
            .Property("convex", &MeshCollider::convex, &MeshCollider::SetConvex)
            .Property("triangleCount", &MeshCollider::triangleCount);
    }

    // Copies the mesh's vertices, triangles (all sub-meshes) and first texture coordinates.
    // Changing the mesh later needs SetSharedMesh again. Null clears the geometry.
    void SetSharedMesh(Mesh* mesh);
    Mesh* sharedMesh() const { return m_mesh.get(); }
    void SetGeometry(std::vector<Vector3> vertices, std::vector<int> triangles, std::vector<Vector2> uv = {});
    const std::vector<Vector3>& vertices() const { return m_vertices; }
    const std::vector<int>& triangles() const { return m_triangles; }
    const std::vector<Vector2>& uv() const { return m_uv; }
    int triangleCount() const { return int(m_triangles.size() / 3); }

    bool convex() const { return m_convex; }
    void SetConvex(bool v) { m_convex = v, MarkShapeDirty(); }

private:
    std::vector<Vector3> m_vertices;
    std::vector<int> m_triangles;  // only complete triangles with indices in range
    std::vector<Vector2> m_uv;     // empty or one per vertex
    bool m_convex = false;
    bool m_given = false;  // geometry or a mesh was set explicitly
    Ref<Mesh> m_mesh;
    friend struct physics_detail::PhysicsScene;
    void TakeFilterMeshIfUnset();
};

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };
inline constexpr std::pair<const char*, ForceMode> kForceModeNames[] = {
    {"Force", ForceMode::Force},
    {"Impulse", ForceMode::Impulse},
    {"VelocityChange", ForceMode::VelocityChange},
    {"Acceleration", ForceMode::Acceleration},
};

// A body moved by the simulation: under gravity, colliding with the other colliders.
// Its shape is every collider on its object and its descendants (down to another Rigidbody).
class Rigidbody : public Component {
public:
    Rigidbody();
    Rigidbody(const Rigidbody& o);
    ~Rigidbody() override;

    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("mass", &Rigidbody::mass, &Rigidbody::SetMass)
            .Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag)
            .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag)
            .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity)
            .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic)
            .Property("freezeRotation", &Rigidbody::freezeRotation, &Rigidbody::SetFreezeRotation)
            .Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity)
            .Property("position", &Rigidbody::position)
            .Method("AddForce",
                    [](Rigidbody& r, Vector3 f, std::optional<ForceMode> mode) {
                        r.AddForce(f, mode.value_or(ForceMode::Force));
                    })
            .Method("AddTorque",
                    [](Rigidbody& r, Vector3 t, std::optional<ForceMode> mode) {
                        r.AddTorque(t, mode.value_or(ForceMode::Force));
                    })
            .Method("MovePosition", &Rigidbody::MovePosition)
            .Method("MoveRotation", &Rigidbody::MoveRotation)
            .Method("IsSleeping", &Rigidbody::IsSleeping)
            .Method("WakeUp", &Rigidbody::WakeUp)
            .Method("Sleep", &Rigidbody::Sleep);
    }

    float mass() const { return m_mass; }
    void SetMass(float m);
    float drag() const { return m_drag; }
    void SetDrag(float d);
    float angularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float d);
    bool useGravity() const { return m_useGravity; }
    void SetUseGravity(bool v);
    // Kinematic bodies follow their transform and push others; the simulation does not move them.
    bool isKinematic() const { return m_isKinematic; }
    void SetIsKinematic(bool v);
    bool freezeRotation() const { return m_freezeRotation; }
    void SetFreezeRotation(bool v);

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(Vector3 v);
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

    Vector3 position() const;
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

private:
    friend struct physics_detail::PhysicsScene;
    void MarkChanged(bool rebuildShape);

public:
    struct Body;  // the simulation body (internal)

private:
    std::unique_ptr<Body> m_body;
    float m_mass = 1;
    float m_drag = 0;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_isKinematic = false;
    bool m_freezeRotation = false;
    Vector3 m_pendingVelocity{0, 0, 0};
    Vector3 m_pendingAngular{0, 0, 0};
};

}  // namespace engine
