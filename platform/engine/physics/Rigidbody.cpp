// Rigid bodies: the Bullet body made of the attached colliders, its settings, forces and motion.
#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine::physics_detail {

// Leaves scale out, because Bullet transforms hold only rotation and position; scale goes into the
// shapes.
Matrix4x4 PhysicsScene::RigidMatrix(Transform* t) {
    return glm::translate(Matrix4x4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
}

// Builds a new compound from the parts, picks the shape, mass and flags, and puts the body back in
// the world. An existing btRigidBody is reused, so its velocities survive a rebuild.
void PhysicsScene::RebuildBody(Rigidbody* r) {
    Rigidbody::Body* b = r->m_body.get();
    // Taken out first so that the world drops the contact pairs and bounds made for the old shape.
    if (b->inWorld) {
        world.removeRigidBody(b->body.get());
        b->inWorld = false;
    }
    Transform* t = r->transform();
    Matrix4x4 inv = glm::inverse(RigidMatrix(t));
    auto compound = std::make_unique<btCompoundShape>(true, int(b->parts.size()));
    for (ColliderBody* c : b->parts) {
        if (!c->shape) continue;
        // Bullet has no support for moving concave meshes, so such a part is left out of a dynamic
        // body. The warning is given once per body, not at every rebuild.
        if (c->owner->kind() == Collider::Kind::Mesh && !static_cast<MeshCollider*>(c->owner)->convex() &&
            !r->isKinematic()) {
            if (!b->warnedConcave) {
                Debug::LogWarning(
                    "Rigidbody " + r->name() +
                    ": a non-convex MeshCollider does not move a non-kinematic body; mark it convex");
                b->warnedConcave = true;
            }
            continue;
        }
        Transform* ct = c->owner->transform();
        Matrix4x4 rel = inv * RigidMatrix(ct);
        Vector3 relPos(rel[3]);
        Quaternion relRot = glm::quat_cast(glm::mat3(rel));
        // The centre is in the collider's unscaled space, so it is scaled first and then turned. A
        // centre of (0,0.5,0) with scale (1,2,1), no rotation and a part at (3,0,0) ends at
        // (3,1,0).
        relPos += relRot * (LocalCenter(c->owner) * c->builtScale);
        // The compound does not own its children. Each ColliderBody keeps its shape, so replacing
        // that shape requires a rebuild here.
        compound->addChildShape(BtTR(relPos, relRot), c->shape.get());
    }
    btCollisionShape* shape = compound.get();
    // One convex part in the body's own frame: use it directly, so that continuous
    // collision (convex shapes only) keeps small fast parts from passing through.
    if (compound->getNumChildShapes() == 1 && compound->getChildShape(0)->isConvex()) {
        const btTransform& ct = compound->getChildTransform(0);
        btQuaternion q = ct.getRotation();
        // The offset must be under 1e-6 units. The outer test takes w near 1 or -1, as q and -q
        // are the same rotation. A turn of 1 degree has w = 0.99996, which is 3.8e-5 from 1, so
        // the compound is kept.
        if (ct.getOrigin().length2() < 1e-12f && std::fabs(std::fabs(q.w()) - 1) < 1e-6f)
            shape = compound->getChildShape(0);
    }
    // A body without usable parts still needs a shape to exist and move, so it gets an empty one,
    // made once and kept.
    if (compound->getNumChildShapes() == 0) {
        if (!b->empty) b->empty = std::make_unique<btEmptyShape>();
        shape = b->empty.get();
    }
    // Bullet takes zero mass to mean immovable. That is wanted for kinematic bodies, and the lower
    // limit keeps a dynamic body from getting there by accident.
    float mass = r->isKinematic() ? 0.0f : std::max(r->mass(), 1e-7f);
    btVector3 inertia(0, 0, 0);
    // An empty shape has no volume to work inertia out from, so a tenth of the mass is used on
    // each axis: mass 2 gives 0.2.
    if (mass > 0 && shape != b->empty.get() && compound->getNumChildShapes() > 0)
        shape->calculateLocalInertia(mass, inertia);
    else if (mass > 0)
        inertia = btVector3(mass, mass, mass) * 0.1f;
    btTransform tr = BtTR(t->position(), t->rotation());
    if (!b->body) {
        // No motion state is passed, because Step copies the pose to the transform itself.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = tr;
        info.m_friction = 0.6f;
        b->body = std::make_unique<btRigidBody>(info);
        b->body->setUserPointer(nullptr);
        // Velocities set or copied before the Bullet body existed take effect here.
        b->body->setLinearVelocity(Bt(r->m_pendingVelocity));
        b->body->setAngularVelocity(Bt(r->m_pendingAngular));
    } else {
        b->body->setCollisionShape(shape);
        b->body->setMassProps(mass, inertia);
        // The world-space inertia is derived from the local one just set, so it has to be worked
        // out again.
        b->body->updateInertiaTensor();
    }
    // The old compound is freed only here, once the body no longer points at it. Moving the
    // pointer leaves the address held in shape valid.
    b->compound = std::move(compound);
    // Both flags are cleared and set again from the present state, so a body that stops being
    // kinematic or gains its first part loses the old flag.
    int flags = b->body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (r->isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (shape == b->empty.get()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b->body->setCollisionFlags(flags);
    // A kinematic body follows its transform and must not fall asleep.
    b->body->setActivationState(r->isKinematic() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    // setActivationState does not leave DISABLE_DEACTIVATION, so a body that was kinematic needs
    // the forced call. A rebuild therefore also wakes a sleeping dynamic body.
    if (!r->isKinematic()) b->body->forceActivationState(ACTIVE_TAG);
    // Continuous collision for small fast parts (a thin chip must not pass through a thin floor).
    if (shape != b->empty.get()) {
        btVector3 mn, mx;
        shape->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 ext = mx - mn;
        float smallest = std::max(0.0f, float(std::min({ext.x(), ext.y(), ext.z()})));
        // A smallest extent of 0.1 gives a threshold of 0.05 and a sphere radius of 0.04: moving
        // more than 0.05 in one step triggers a sweep, with a sphere that is thinner than the
        // shape.
        b->body->setCcdMotionThreshold(smallest * 0.5f);
        b->body->setCcdSweptSphereRadius(smallest * 0.4f);
    }
    world.addRigidBody(b->body.get(), GroupDynamic, GroupDynamic | GroupStatic);
    b->inWorld = true;
    b->compoundDirty = false;
    // Adding a body can make Bullet give it the world's gravity, and a new body has no drag set
    // yet, so ApplyProps must follow.
    b->propsDirty = true;
    b->body->setWorldTransform(tr);
    b->body->setInterpolationWorldTransform(tr);
    // Recorded so that the placement test in Sync, which follows, does not place the body a second
    // time.
    b->lastMatrix = t->localToWorldMatrix();
    b->placed = true;
}

// Applies the settings that need no new shape or mass. Requires an existing Bullet body, so Sync
// calls it after RebuildBody.
void PhysicsScene::ApplyProps(Rigidbody* r) {
    Rigidbody::Body* b = r->m_body.get();
    btRigidBody* body = b->body.get();
    if (r->useGravity() && !r->isKinematic()) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(Bt(gravity));
    } else {
        // The flag keeps the world from giving its own gravity back to a body that has it turned
        // off.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    // Bullet keeps (1 - damping) of the velocity per second, which here is 1 / (1 + d). Drag 0
    // gives 0, drag 1 gives 0.5 and drag 3 gives 0.75, so no finite drag goes past 1.
    auto damping = [](float d) { return d <= 0 ? 0.0f : std::clamp(1.0f - 1.0f / (1.0f + d), 0.0f, 1.0f); };
    body->setDamping(damping(r->drag()), damping(r->angularDrag()));
    // A factor of 0 removes the turning effect of torques and contacts while the body can still
    // move.
    body->setAngularFactor(r->freezeRotation() ? 0.0f : 1.0f);
    b->propsDirty = false;
}

}  // namespace engine::physics_detail

namespace engine {

using physics_detail::PhysicsScene;

// ---- Rigidbody

Rigidbody::Rigidbody() : m_body(std::make_unique<Body>()) {
    m_body->owner = this;
}
// Copies settings and present velocities but not the Bullet body or the registration. The copy
// gets its own Body, and RebuildBody applies the velocities when it first builds it.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      m_body(std::make_unique<Body>()),
      m_mass(o.m_mass),
      m_drag(o.m_drag),
      m_angularDrag(o.m_angularDrag),
      m_useGravity(o.m_useGravity),
      m_isKinematic(o.m_isKinematic),
      m_freezeRotation(o.m_freezeRotation),
      m_pendingVelocity(o.velocity()),
      m_pendingAngular(o.angularVelocity()) {
    m_body->owner = this;
}
Rigidbody::~Rigidbody() {
    // Does nothing if OnDisable has already unregistered the body; otherwise it keeps the scene
    // from holding a dangling pointer.
    PhysicsScene::Get().Unregister(this);
}

void Rigidbody::OnEnable() {
    PhysicsScene::Get().Register(this);
}
void Rigidbody::OnDisable() {
    m_pendingVelocity = velocity();
    m_pendingAngular = angularVelocity();
    PhysicsScene::Get().Unregister(this);
}
void Rigidbody::OnTransformParentChanged() {
    // Makes the next Sync look up the body of every collider again, since the hierarchy that
    // FindAttached climbs has changed.
    PhysicsScene::Get().structureDirty = true;
}

// Pass true for settings that RebuildBody reads, such as mass and the kinematic state, and false
// for those ApplyProps handles. structureDirty is set either way, or Sync could return before
// looking at the flags.
void Rigidbody::MarkChanged(bool rebuild) {
    if (rebuild) m_body->compoundDirty = true;
    m_body->propsDirty = true;
    PhysicsScene::Get().structureDirty = true;
}

void Rigidbody::SetMass(float m) {
    // Zero and negative masses become 1e-7, which keeps the division by mass in AddForce finite.
    m_mass = std::max(m, 1e-7f);
    MarkChanged(true);
}
void Rigidbody::SetDrag(float d) {
    m_drag = std::max(d, 0.0f);
    MarkChanged(false);
}
void Rigidbody::SetAngularDrag(float d) {
    m_angularDrag = std::max(d, 0.0f);
    MarkChanged(false);
}
void Rigidbody::SetUseGravity(bool v) {
    m_useGravity = v;
    MarkChanged(false);
    // A sleeping body would otherwise hang in place after gravity is turned on.
    WakeUp();
}
void Rigidbody::SetIsKinematic(bool v) {
    // AddForce, AddTorque, Sleep and IsSleeping see the new value at once; the Bullet body changes
    // at the next Sync.
    m_isKinematic = v;
    MarkChanged(true);
}
void Rigidbody::SetFreezeRotation(bool v) {
    m_freezeRotation = v;
    MarkChanged(false);
}

// Once a Bullet body exists its value is the true one; the pending value only stands in before
// that.
Vector3 Rigidbody::velocity() const {
    return m_body->body ? physics_detail::Gl(m_body->body->getLinearVelocity()) : m_pendingVelocity;
}
void Rigidbody::SetVelocity(Vector3 v) {
    m_pendingVelocity = v;
    if (m_body->body) {
        m_body->body->setLinearVelocity(physics_detail::Bt(v));
        // Bullet does not move a sleeping body, so a new velocity must also wake it.
        m_body->body->activate(true);
    }
}
Vector3 Rigidbody::angularVelocity() const {
    return m_body->body ? physics_detail::Gl(m_body->body->getAngularVelocity()) : m_pendingAngular;
}
void Rigidbody::SetAngularVelocity(Vector3 v) {
    m_pendingAngular = v;
    if (m_body->body) {
        m_body->body->setAngularVelocity(physics_detail::Bt(v));
        m_body->body->activate(true);
    }
}

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
    if (m_isKinematic) return;
    // Makes sure that a registered body has its Bullet object, with present mass and shape, before
    // the force is applied.
    PhysicsScene::Get().Sync();
    btRigidBody* b = m_body->body.get();
    if (!b) {
        // Without a Bullet body only the instant modes can be kept, as a change of the pending
        // velocity: an impulse of 10 on mass 2 adds 5. Force and Acceleration act over a step and
        // are dropped.
        if (mode == ForceMode::VelocityChange)
            m_pendingVelocity += f;
        else if (mode == ForceMode::Impulse)
            m_pendingVelocity += f / m_mass;
        return;
    }
    b->activate(true);
    switch (mode) {
        case ForceMode::Force:
            // Adds up with other forces until the next step, after which Bullet clears them.
            b->applyCentralForce(physics_detail::Bt(f));
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass again, so the mass cancels out: 3 on mass 2 is applied as 6
            // and still accelerates by 3.
            b->applyCentralForce(physics_detail::Bt(f * m_mass));
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(physics_detail::Bt(f));
            break;
        case ForceMode::VelocityChange:
            b->setLinearVelocity(b->getLinearVelocity() + physics_detail::Bt(f));
            break;
    }
}

void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
    if (m_isKinematic) return;
    PhysicsScene::Get().Sync();
    btRigidBody* b = m_body->body.get();
    // Unlike AddForce, nothing is kept as pending here; a torque on a body without a Bullet object
    // is dropped.
    if (!b) return;
    b->activate(true);
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration:
            b->applyTorque(physics_detail::Bt(t));
            break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange:
            b->applyTorqueImpulse(physics_detail::Bt(t));
            break;
    }
}

Vector3 Rigidbody::position() const {
    return transform() ? transform()->position() : Vector3(0);
}
// Writes the transform only. The next Sync sees the changed matrix and places the Bullet body
// there as a jump, without sweeping the path between.
void Rigidbody::MovePosition(Vector3 p) {
    if (transform()) transform()->SetPosition(p);
    WakeUp();
}
void Rigidbody::MoveRotation(Quaternion q) {
    if (transform()) transform()->SetRotation(q);
    WakeUp();
}
// False for a kinematic body and for one that has no Bullet object yet.
bool Rigidbody::IsSleeping() const {
    btRigidBody* b = m_body->body.get();
    return b && !m_isKinematic && b->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::WakeUp() {
    if (btRigidBody* b = m_body->body.get()) b->activate(true);
}
void Rigidbody::Sleep() {
    if (btRigidBody* b = m_body->body.get(); b && !m_isKinematic) {
        // Velocities are cleared first, so that a later wake-up does not resume the old motion.
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
    }
}
}  // namespace engine
