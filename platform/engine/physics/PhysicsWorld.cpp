// The 3D physics scene's membership and sync: colliders and rigid bodies mirrored into a
// Bullet world, the fixed-step simulation, the Physics settings, and the object templates.
#include "engine/assets/ComponentFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/MouseEvents.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/render/Camera.h"

namespace engine::physics_detail {

// Both callbacks look the scene up through Get() when they run instead of capturing this. The
// scene outlives a player loop reset, so the second one puts the settings back to their defaults.
PhysicsScene::PhysicsScene() {
    world.setGravity(Bt(gravity));
    // Bullet then refreshes the bounds of active objects only during a step, so anything moved by
    // hand needs updateSingleAabb, as Sync does for bodies.
    world.setForceUpdateAllAabbs(false);
    MouseEvents::EnsureHooked();
    PlayerLoop::AddHook(LoopPhase::FixedStep, 0, [] {
        PhysicsScene& w = Get();
        if (w.autoSimulation) w.Step(Time::fixedDeltaTime());
    });
    PlayerLoop::onReset().Add([] {
        PhysicsScene& w = Get();
        w.gravity = Vector3(0, -9.81f, 0);
        w.world.setGravity(Bt(w.gravity));
        w.hitTriggers = true;
        w.autoSimulation = true;
    });
}

// Allocated once and not deleted, so a Rigidbody destroyed late in program exit can still call
// Unregister on it.
PhysicsScene& PhysicsScene::Get() {
    static PhysicsScene* w = new PhysicsScene();
    return *w;
}

// ApplyProps copies gravity into each body, so every body is marked for it. structureDirty is
// needed too: no transform has changed, and Sync would otherwise return early.
void PhysicsScene::SetGravity(Vector3 g) {
    gravity = g;
    world.setGravity(Bt(g));
    for (Rigidbody* r : bodies) r->m_body->propsDirty = true;
    structureDirty = true;
}

// Only lists the collider; its shape, its attached body and its place in the world are worked out
// by the next Sync. A second call does nothing.
void PhysicsScene::Register(Collider* c) {
    ColliderBody* b = c->m_body.get();
    if (b->registered) return;
    b->registered = true;
    b->attachedDirty = true;
    colliders.push_back(b);
    structureDirty = true;
}

// Clearing placed makes a later Register place the collider afresh. structureDirty makes the next
// Sync refill the parts lists, which is how this collider leaves its body's compound.
void PhysicsScene::Unregister(Collider* c) {
    ColliderBody* b = c->m_body.get();
    if (!b->registered) return;
    b->registered = false;
    if (b->inWorld) world.removeCollisionObject(&b->object);
    b->inWorld = false;
    b->placed = false;
    b->attached = nullptr;
    std::erase(colliders, b);
    structureDirty = true;
}

// The Bullet body is made, or put back in the world, by the RebuildBody call of the next Sync.
void PhysicsScene::Register(Rigidbody* r) {
    Rigidbody::Body* b = r->m_body.get();
    if (b->registered) return;
    b->registered = true;
    b->placed = false;
    bodies.push_back(r);
    structureDirty = true;
}

// Takes the body out of the world but keeps the Bullet object, so velocity() still reads from it.
// The next Sync attaches its colliders to another registered body above them, or to none.
void PhysicsScene::Unregister(Rigidbody* r) {
    Rigidbody::Body* b = r->m_body.get();
    if (!b->registered) return;
    b->registered = false;
    if (b->inWorld) world.removeRigidBody(b->body.get());
    b->inWorld = false;
    b->parts.clear();
    std::erase(bodies, r);
    structureDirty = true;
}

// Starts at the collider's own object and climbs, so the nearest registered body wins. With bodies
// on A and its child B, a collider under B goes to B, or to A while B's body is unregistered.
Rigidbody* PhysicsScene::FindAttached(Collider* c) {
    for (Transform* t = c->transform(); t; t = t->parent())
        for (Rigidbody* r : t->gameObject()->GetComponents<Rigidbody>())
            if (r->m_body->registered) return r;
    return nullptr;
}

// Brings Bullet in line with the transforms and settings. The order matters: attachments fill the
// parts lists, then collider shapes are built, then bodies, because RebuildBody reads the parts
// with their shapes and built scales.
void PhysicsScene::Sync() {
    uint64_t v = Transform::changeVersion();
    if (!structureDirty && v == syncedVersion) return;
    bool structure = structureDirty;
    // Cleared before the work, so a change flagged during the pass is left for the next Sync.
    structureDirty = false;
    // Any structural change refills all parts lists and rebuilds every body, even if no attachment
    // differs.
    bool partsChanged = structure;
    size_t inWorldBefore = 0;
    if (structure)
        for (ColliderBody* c : colliders) inWorldBefore += c->inWorld;
    for (ColliderBody* c : colliders) {
        if (structure || c->attachedDirty) {
            Rigidbody* r = FindAttached(c->owner);
            if (r != c->attached) partsChanged = true;
            c->attached = r;
            c->attachedDirty = false;
        }
    }
    if (partsChanged) {
        for (Rigidbody* r : bodies) {
            r->m_body->parts.clear();
            r->m_body->compoundDirty = true;
        }
        for (ColliderBody* c : colliders)
            if (c->attached) c->attached->m_body->parts.push_back(c);
    }
    for (ColliderBody* c : colliders) {
        Transform* t = c->owner->transform();
        const Matrix4x4& M = t->localToWorldMatrix();
        bool moved = !c->placed || M != c->lastMatrix;
        bool membership = structure || !c->placed;
        if (moved) {
            Vector3 scale = t->lossyScale();
            // The scale is built into the shape, so a new scale needs a new shape, while moving or
            // turning only needs a new placement.
            if (scale != c->builtScale) c->shapeDirty = true;
        }
        if (c->shapeDirty) {
            RebuildShape(c, t->lossyScale());
            moved = true;
            membership = true;
            // The compound points at the old shape, so it has to be rebuilt with the new one.
            if (c->attached) c->attached->m_body->compoundDirty = true;
        }
        if (moved) {
            Place(c, M);
            if (c->attached) {
                // A body at (5,0,0) with a collider at (5,1,0) gives an offset of (0,1,0), and
                // still does after both move by 2. The compound is rebuilt only when this matrix
                // differs.
                Matrix4x4 rel = glm::inverse(c->attached->transform()->localToWorldMatrix()) * M;
                if (rel != c->relToBody) {
                    c->relToBody = rel;
                    c->attached->m_body->compoundDirty = true;
                }
            }
        }
        if (membership) UpdateMembership(c);
    }
    for (Rigidbody* r : bodies) {
        Rigidbody::Body* b = r->m_body.get();
        Transform* t = r->transform();
        if (b->compoundDirty || !b->body) RebuildBody(r);
        // Comes after RebuildBody, which sets propsDirty.
        if (b->propsDirty) ApplyProps(r);
        const Matrix4x4& M = t->localToWorldMatrix();
        // True when the transform was changed by something other than Step, which records the
        // matrix it writes.
        if (!b->placed || M != b->lastMatrix) {
            btTransform tr = BtTR(t->position(), t->rotation());
            b->body->setWorldTransform(tr);
            // Bullet derives a kinematic body's velocity from the difference between these two
            // transforms; setting both makes the move a jump without velocity.
            b->body->setInterpolationWorldTransform(tr);
            if (!r->isKinematic()) b->body->activate(true);
            world.updateSingleAabb(b->body.get());
            b->lastMatrix = M;
            b->placed = true;
        }
    }
    if (structure) {
        size_t inWorldAfter = 0;
        for (ColliderBody* c : colliders) inWorldAfter += c->inWorld;
        // With 100 colliders in the world before, 116 after is not enough and 117 is.
        if (inWorldAfter > inWorldBefore + 16) broadphase.optimize();  // rebalance after bulk adds
    }
    // Read again instead of reusing v, so a version bump made during this pass does not cause
    // another.
    syncedVersion = Transform::changeVersion();
}

void PhysicsScene::Step(float dt) {
    if (bodies.empty() || dt <= 0) return;
    Sync();
    // Zero substeps makes Bullet take a single step of exactly dt; the fixed rate comes from the
    // caller.
    world.stepSimulation(dt, 0);
    for (Rigidbody* r : bodies) {
        Rigidbody::Body* b = r->m_body.get();
        if (r->isKinematic() || !b->body || !b->body->isActive()) continue;
        const btTransform& tr = b->body->getWorldTransform();
        Transform* t = r->transform();
        t->SetPositionAndRotation(Gl(tr.getOrigin()), glm::normalize(Gl(tr.getRotation())));
        // Without this the next Sync would take the simulated motion for a move by hand, and would
        // place and wake the body after every step.
        b->lastMatrix = t->localToWorldMatrix();
    }
}

}  // namespace engine::physics_detail

namespace engine {

using physics_detail::PhysicsScene;

// ---- Physics

Vector3 Physics::gravity() {
    return PhysicsScene::Get().gravity;
}
void Physics::SetGravity(Vector3 g) {
    PhysicsScene::Get().SetGravity(g);
}
bool Physics::queriesHitTriggers() {
    return PhysicsScene::Get().hitTriggers;
}
void Physics::SetQueriesHitTriggers(bool v) {
    PhysicsScene::Get().hitTriggers = v;
}
bool Physics::autoSimulation() {
    return PhysicsScene::Get().autoSimulation;
}
// When false the fixed-step hook does nothing, and the simulation advances only through Simulate.
void Physics::SetAutoSimulation(bool v) {
    PhysicsScene::Get().autoSimulation = v;
}
void Physics::SyncTransforms() {
    PhysicsScene::Get().Sync();
}
// Runs whatever autoSimulation says. With no bodies or a step of zero or less it returns before
// syncing.
void Physics::Simulate(float step) {
    PhysicsScene::Get().Step(step);
}
// Counts registered colliders, whether or not they are in the Bullet world.
int Physics::colliderCount() {
    return int(PhysicsScene::Get().colliders.size());
}

// ---- object templates

// The physics components, and the camera (engine/render cannot see the registry; this is
// the lowest library that sees both).
VORNIX_REGISTER_COMPONENT(BoxCollider, .Describe<Collider>().Describe<BoxCollider>());
VORNIX_REGISTER_COMPONENT(SphereCollider, .Describe<Collider>().Describe<SphereCollider>());
VORNIX_REGISTER_COMPONENT(MeshCollider, .Describe<Collider>().Describe<MeshCollider>());
VORNIX_REGISTER_COMPONENT(Rigidbody, .Describe<Rigidbody>());
VORNIX_REGISTER_COMPONENT(Camera, .Describe<Camera>());
// The variable exists only so that its initializer registers the enum names during static
// initialization.
[[maybe_unused]] static const bool kEnumsRegistered = [] {
    EnumNames::Register(kCameraClearFlagsNames);
    return true;
}();

}  // namespace engine
