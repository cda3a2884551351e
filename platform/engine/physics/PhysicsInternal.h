// Internal: the Bullet scene behind the 3D colliders and rigid bodies. The scene is split
// by concept: membership and sync (PhysicsWorld.cpp), collider shapes and placement
// (Collider.cpp), rigid bodies (Rigidbody.cpp) and ray casts (PhysicsQueries.cpp).
#pragma once

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine::physics_detail {

enum Group : int { GroupDynamic = 1, GroupStatic = 2, GroupQueryOnly = 64 };

inline btVector3 Bt(Vector3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 Gl(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion Bt(Quaternion q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion Gl(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
inline btTransform BtTR(Vector3 p, Quaternion q) {
    return btTransform(Bt(q), Bt(p));
}
inline float MaxAbs(Vector3 v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}
// The centre of a box or a sphere in the collider's own space (a mesh has none).
inline Vector3 LocalCenter(const Collider* c) {
    switch (c->kind()) {
        case Collider::Kind::Box:
            return static_cast<const BoxCollider*>(c)->center();
        case Collider::Kind::Sphere:
            return static_cast<const SphereCollider*>(c)->center();
        case Collider::Kind::Mesh:
            break;
    }
    return Vector3(0);
}

struct ColliderBody {
    Collider* owner = nullptr;
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;  // null: nothing to collide with
    std::unique_ptr<btBvhTriangleMeshShape> meshShape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<float> meshVertices;
    std::vector<int> meshIndices;
    // In PhysicsScene::colliders, exactly while the collider is enabled on an active object.
    bool registered = false;
    // `object` is in the Bullet world (with `group`); implies registered and a shape.
    bool inWorld = false;
    int group = 0;
    // `shape` no longer matches the collider's settings or builtScale: rebuilt at the next Sync.
    bool shapeDirty = true;
    // `attached` may be stale (the hierarchy changed): looked up again at the next Sync.
    bool attachedDirty = true;
    Rigidbody* attached = nullptr;
    // objTransform, shapeToWorld and the sphere's world values follow lastMatrix; false until
    // first placed and after Unregister, so the next Sync places it and updates membership.
    bool placed = false;
    Matrix4x4 lastMatrix{1.0f};
    Matrix4x4 relToBody{1.0f};  // placement relative to the attached body
    Vector3 builtScale{1, 1, 1};
    Matrix4x4 shapeToWorld{1.0f};  // the collider's matrix with its centre applied (boxes)
    Vector3 worldCenter{0, 0, 0};  // spheres
    float worldRadius = 0;
    btTransform objTransform = btTransform::getIdentity();
};

// Small starting pools: Bullet's default (4096 manifolds and algorithms, ~4 MiB written when
// the scene is made) outlasts any scene here; past the pool the dispatcher allocates as needed.
inline btDefaultCollisionConstructionInfo CollisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}

struct PhysicsScene {
    btDefaultCollisionConfiguration config{CollisionPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<ColliderBody*> colliders;
    std::vector<Rigidbody*> bodies;
    // Transform::changeVersion() at the last Sync: while it and structureDirty say nothing
    // changed, Sync does nothing.
    uint64_t syncedVersion = ~uint64_t(0);
    // Something besides a transform changed (membership, hierarchy, a shape, a trigger, a
    // body setting): the next Sync revisits every collider and body, moved or not.
    bool structureDirty = true;
    Vector3 gravity{0, -9.81f, 0};
    bool hitTriggers = true;
    bool autoSimulation = true;

    PhysicsScene();
    static PhysicsScene& Get();

    // ---- membership and sync (PhysicsWorld.cpp)
    void SetGravity(Vector3 g);
    void Register(Collider* c);
    void Unregister(Collider* c);
    void Register(Rigidbody* r);
    void Unregister(Rigidbody* r);
    static Rigidbody* FindAttached(Collider* c);
    // Brings the Bullet world up to date with the colliders, bodies and transforms.
    void Sync();
    void Step(float dt);

    // ---- collider shapes and placement (Collider.cpp)
    void RebuildShape(ColliderBody* c, Vector3 scale);
    void Place(ColliderBody* c, const Matrix4x4& M);
    void UpdateMembership(ColliderBody* c);

    // ---- rigid bodies (Rigidbody.cpp)
    static Matrix4x4 RigidMatrix(Transform* t);
    void RebuildBody(Rigidbody* r);
    void ApplyProps(Rigidbody* r);

    // ---- ray casts (PhysicsQueries.cpp)
    bool Cast(const Ray& ray, float maxDistance, int mask, QueryTriggerInteraction qt, bool all,
              std::vector<RaycastHit>* out, RaycastHit* closest);
    bool CastOne(const Collider* col, const Ray& ray, float maxDistance, RaycastHit& hit);
};

}  // namespace engine::physics_detail

namespace engine {

struct Rigidbody::Body {
    Rigidbody* owner = nullptr;
    // In PhysicsScene::bodies, exactly while the rigid body is enabled on an active object.
    bool registered = false;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btRigidBody> body;
    // `body` is in the Bullet world; implies registered and body.
    bool inWorld = false;
    // The shape no longer matches `parts`, their placements, the mass or the kinematic
    // setting: RebuildBody at the next Sync.
    bool compoundDirty = true;
    // Gravity, damping and the angular factor are to be applied again at the next Sync.
    bool propsDirty = true;
    // The Bullet body's transform follows lastMatrix; false until first placed.
    bool placed = false;
    Matrix4x4 lastMatrix{1.0f};
    // The colliders attached to this body (each with attached == owner), rebuilt by Sync.
    std::vector<physics_detail::ColliderBody*> parts;
    // The "non-convex MeshCollider" warning has been logged for this body.
    bool warnedConcave = false;
};

}  // namespace engine
