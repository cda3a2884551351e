// Internal: the Bullet scene behind the 3D colliders and rigid bodies.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine::physics_detail {

enum Group : int { GroupDynamic = 1, GroupStatic = 2, GroupQueryOnly = 64 };

struct ColliderBody {
    Collider* owner = nullptr;
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;  // null: nothing to collide with
    std::unique_ptr<btBvhTriangleMeshShape> meshShape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<float> meshVertices;
    std::vector<int> meshIndices;
    bool registered = false;  // in PhysicsScene::colliders
    bool inWorld = false;
    int group = 0;
    bool shapeDirty = true;
    bool attachedDirty = true;
    Rigidbody* attached = nullptr;
    bool placed = false;
    Matrix4x4 lastMatrix{1.0f};
    Matrix4x4 relToBody{1.0f};  // placement relative to the attached body
    Vector3 builtScale{1, 1, 1};
    Matrix4x4 shapeToWorld{1.0f};  // the collider's matrix with its centre applied (boxes)
    Vector3 worldCenter{0, 0, 0};  // spheres
    float worldRadius = 0;
    btTransform objTransform = btTransform::getIdentity();
};

}  // namespace engine::physics_detail

namespace engine {

struct Rigidbody::Body {
    Rigidbody* owner = nullptr;
    bool registered = false;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool compoundDirty = true;
    bool propsDirty = true;
    bool placed = false;
    Matrix4x4 lastMatrix{1.0f};
    std::vector<physics_detail::ColliderBody*> parts;
    bool warnedConcave = false;
};

}  // namespace engine
