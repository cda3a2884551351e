// Colliders: their Bullet shapes, their placement in the scene and their membership.
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/render/MeshFilter.h"

namespace engine::physics_detail {

// Replaces the collider's Bullet shape with one built for `scale` and leaves the object out of the
// world; UpdateMembership adds it back. If the mesh has no geometry, `shape` stays null and the
// collider stays out.
void PhysicsScene::RebuildShape(ColliderBody* c, Vector3 scale) {
    if (c->inWorld) {
        world.removeCollisionObject(&c->object);
        c->inWorld = false;
    }
    // Torn down from user to used: the scaled shape refers to `meshShape`, which refers to
    // `meshArray`, which points into the vertex and index vectors.
    c->object.setCollisionShape(nullptr);
    c->shape.reset();
    c->meshShape.reset();
    c->meshArray.reset();
    c->builtScale = scale;
    Vector3 as = glm::abs(scale);
    switch (c->owner->kind()) {
        case Collider::Kind::Box: {
            auto* box = static_cast<BoxCollider*>(c->owner);
            Vector3 half = box->size() * 0.5f * as;
            auto s = std::make_unique<btBoxShape>(Bt(half));
            float minHalf = std::min({half.x, half.y, half.z});
            // The margin shrinks with thin boxes: a smallest half extent of 0.1 gives 0.01, and
            // from 0.4 upwards it stays at 0.04.
            s->setMargin(std::min(0.04f, 0.1f * minHalf));
            c->shape = std::move(s);
            break;
        }
        case Collider::Kind::Sphere: {
            auto* sp = static_cast<SphereCollider*>(c->owner);
            c->shape = std::make_unique<btSphereShape>(sp->radius() * MaxAbs(scale));
            break;
        }
        case Collider::Kind::Mesh: {
            auto* mc = static_cast<MeshCollider*>(c->owner);
            // May fill in the geometry from the MeshFilter, so it has to run before the vertices
            // and triangles are read.
            mc->TakeFilterMeshIfUnset();
            if (mc->convex()) {
                if (mc->vertices().empty()) break;
                auto hull = std::make_unique<btConvexHullShape>();
                // `false` puts off the bounds update for each point; recalcLocalAabb does it once
                // after the loop.
                for (const Vector3& v : mc->vertices()) hull->addPoint(Bt(v), false);
                hull->recalcLocalAabb();
                hull->optimizeConvexHull();
                hull->setLocalScaling(Bt(scale));
                hull->setMargin(0.01f);
                c->shape = std::move(hull);
            } else {
                if (mc->triangleCount() == 0) break;
                c->meshVertices.clear();
                c->meshVertices.reserve(mc->vertices().size() * 3);
                for (const Vector3& v : mc->vertices())
                    c->meshVertices.insert(c->meshVertices.end(), {v.x, v.y, v.z});
                // Bullet keeps pointers to these arrays and does not copy them, so they live in
                // the body and must not change while the shape exists. They hold unscaled
                // vertices; the scale is applied by the wrapping shape.
                c->meshIndices = mc->triangles();
                c->meshArray = std::make_unique<btTriangleIndexVertexArray>(
                    mc->triangleCount(), c->meshIndices.data(), int(3 * sizeof(int)),
                    int(mc->vertices().size()), c->meshVertices.data(), int(3 * sizeof(float)));
                c->meshShape = std::make_unique<btBvhTriangleMeshShape>(c->meshArray.get(), true);
                c->shape = std::make_unique<btScaledBvhTriangleMeshShape>(c->meshShape.get(), Bt(scale));
            }
            break;
        }
    }
    if (c->shape) c->object.setCollisionShape(c->shape.get());
    // Cleared last, because TakeFilterMeshIfUnset can set it again through SetGeometry.
    c->shapeDirty = false;
}

// Moves the Bullet object to the transform's pose. It uses `builtScale`, so after a scale change
// RebuildShape has to come first.
void PhysicsScene::Place(ColliderBody* c, const Matrix4x4& M) {
    Transform* t = c->owner->transform();
    Vector3 pos = t->position();
    Quaternion rot = t->rotation();
    Vector3 scale = c->builtScale;
    Vector3 center = LocalCenter(c->owner);
    // The centre is scaled before it is rotated: centre (1, 0, 0) with scale (2, 1, 1) lies 2
    // units along the rotated X axis.
    Vector3 offset = rot * (center * scale);
    c->objTransform = BtTR(pos + offset, rot);
    c->object.setWorldTransform(c->objTransform);
    c->object.setInterpolationWorldTransform(c->objTransform);
    c->shapeToWorld = glm::translate(M, center);
    if (auto* sp = dynamic_cast<SphereCollider*>(c->owner)) {
        c->worldCenter = Vector3(M * Vector4(center, 1));
        // The same product as the radius in RebuildShape, so both agree.
        c->worldRadius = sp->radius() * MaxAbs(scale);
    }
    c->lastMatrix = M;
    c->placed = true;
    if (c->inWorld) world.updateSingleAabb(&c->object);
}

// Adds, removes or regroups the object to match its shape and attached body. With an attached body
// the mask is 0, so it forms no contact pairs of its own.
void PhysicsScene::UpdateMembership(ColliderBody* c) {
    int group = c->attached ? GroupQueryOnly : GroupStatic;
    int mask = c->attached ? 0 : GroupDynamic;
    bool want = c->shape != nullptr;
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c->owner->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c->object.setCollisionFlags(flags);
    // Bullet takes group and mask only when an object is added, so a changed group means removing
    // and adding again. A trigger change needs just the flags above.
    if (c->inWorld && (!want || group != c->group)) {
        world.removeCollisionObject(&c->object);
        c->inWorld = false;
    }
    if (want && !c->inWorld) {
        c->object.setUserPointer(c);
        c->object.setFriction(0.6f);
        world.addCollisionObject(&c->object, group, mask);
        c->group = group;
        c->inWorld = true;
    }
}

}  // namespace engine::physics_detail

namespace engine {

using physics_detail::PhysicsScene;

// ---- Collider

Collider::Collider() : m_body(std::make_unique<physics_detail::ColliderBody>()) {
    m_body->owner = this;
}

// The copy gets a fresh body of its own; Bullet objects and registration are not shared with the
// source.
Collider::Collider(const Collider& o)
    : Behaviour(o), m_body(std::make_unique<physics_detail::ColliderBody>()), m_isTrigger(o.m_isTrigger) {
    m_body->owner = this;
}

Collider::~Collider() {
    // The scene refers to `m_body` by plain pointer, so it must let go before the member is
    // destroyed.
    PhysicsScene::Get().Unregister(this);
}

void Collider::OnEnable() {
    PhysicsScene::Get().Register(this);
}
void Collider::OnDisable() {
    PhysicsScene::Get().Unregister(this);
}
void Collider::OnTransformParentChanged() {
    m_body->attachedDirty = true;
    PhysicsScene::Get().structureDirty = true;
}
// Only records the change; the shape is replaced later, in RebuildShape.
void Collider::MarkShapeDirty() {
    m_body->shapeDirty = true;
    PhysicsScene::Get().structureDirty = true;
}
void Collider::SetIsTrigger(bool v) {
    m_isTrigger = v;
    PhysicsScene::Get().structureDirty = true;
}

Rigidbody* Collider::attachedRigidbody() const {
    if (m_body->registered) {
        // Applies pending changes first, since a new parent may have changed the attached body. An
        // unregistered collider has no synced value and searches directly.
        PhysicsScene::Get().Sync();
        return m_body->attached;
    }
    return PhysicsScene::FindAttached(const_cast<Collider*>(this));
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    if (PhysicsScene::Get().CastOne(this, ray, maxDistance, hit)) return true;
    // A miss clears `hit`, so no earlier result is left in it.
    hit = RaycastHit{};
    return false;
}

void MeshCollider::TakeFilterMeshIfUnset() {
    if (m_given) return;
    auto* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh()) return;
    Mesh* mesh = filter->sharedMesh();
    SetGeometry(mesh->vertices, mesh->triangles(), mesh->uv);
    m_mesh = Ref<Mesh>(mesh);
}

void MeshCollider::SetSharedMesh(Mesh* mesh) {
    m_mesh = Ref<Mesh>(mesh);
    if (!mesh) {
        // Null still counts as given geometry, so the MeshFilter's mesh will not be taken
        // afterwards.
        SetGeometry({}, {});
        return;
    }
    SetGeometry(mesh->vertices, mesh->triangles(), mesh->uv);
}

void MeshCollider::SetGeometry(std::vector<Vector3> vertices, std::vector<int> triangles,
                               std::vector<Vector2> uv) {
    m_given = true;
    m_vertices = std::move(vertices);
    m_triangles.clear();
    // Rounds down to whole triangles: 8 indices reserve 6, and the loop ignores the last two
    // without counting them as dropped.
    m_triangles.reserve(triangles.size() - triangles.size() % 3);
    int n = int(m_vertices.size());
    size_t dropped = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            ++dropped;
            continue;
        }
        m_triangles.insert(m_triangles.end(), {a, b, c});
    }
    if (dropped)
        Debug::LogWarning("MeshCollider " + name() + ": " + std::to_string(dropped) +
                          " triangles with vertex indices out of range were left out");
    // UVs are kept only with exactly one per vertex; otherwise the list is emptied.
    m_uv = uv.size() == m_vertices.size() ? std::move(uv) : std::vector<Vector2>{};
    MarkShapeDirty();
}
}  // namespace engine
