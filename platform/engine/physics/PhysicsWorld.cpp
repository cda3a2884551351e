// The 3D physics scene: colliders and rigid bodies mirrored into a Bullet world, the
// fixed-step simulation and the ray casts.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/MouseEvents.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"

namespace engine::physics_detail {

namespace {
btVector3 Bt(Vector3 v) {
    return btVector3(v.x, v.y, v.z);
}
Vector3 Gl(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
btQuaternion Bt(Quaternion q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Quaternion Gl(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
btTransform BtTR(Vector3 p, Quaternion q) {
    return btTransform(Bt(q), Bt(p));
}
float MaxAbs(Vector3 v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}
// The centre of a box or a sphere in the collider's own space (a mesh has none).
Vector3 LocalCenter(const Collider* c) {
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
}  // namespace

struct PhysicsScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<ColliderBody*> colliders;
    std::vector<Rigidbody*> bodies;
    uint64_t syncedVersion = ~uint64_t(0);
    bool structureDirty = true;
    Vector3 gravity{0, -9.81f, 0};
    bool hitTriggers = true;
    bool autoSimulation = true;

    PhysicsScene() {
        world.setGravity(Bt(gravity));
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

    static PhysicsScene& Get() {
        static PhysicsScene* w = new PhysicsScene();
        return *w;
    }

    void SetGravity(Vector3 g) {
        gravity = g;
        world.setGravity(Bt(g));
        for (Rigidbody* r : bodies) r->m_body->propsDirty = true;
        structureDirty = true;
    }

    // ---- membership

    void Register(Collider* c) {
        ColliderBody* b = c->m_body.get();
        if (b->registered) return;
        b->registered = true;
        b->attachedDirty = true;
        colliders.push_back(b);
        structureDirty = true;
    }
    void Unregister(Collider* c) {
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
    void Register(Rigidbody* r) {
        Rigidbody::Body* b = r->m_body.get();
        if (b->registered) return;
        b->registered = true;
        b->placed = false;
        bodies.push_back(r);
        structureDirty = true;
    }
    void Unregister(Rigidbody* r) {
        Rigidbody::Body* b = r->m_body.get();
        if (!b->registered) return;
        b->registered = false;
        if (b->inWorld) world.removeRigidBody(b->body.get());
        b->inWorld = false;
        b->parts.clear();
        std::erase(bodies, r);
        structureDirty = true;
    }

    static Rigidbody* FindAttached(Collider* c) {
        for (Transform* t = c->transform(); t; t = t->parent())
            for (Rigidbody* r : t->gameObject()->GetComponents<Rigidbody>())
                if (r->m_body->registered) return r;
        return nullptr;
    }

    // ---- shapes and placement

    void RebuildShape(ColliderBody* c, Vector3 scale) {
        if (c->inWorld) {
            world.removeCollisionObject(&c->object);
            c->inWorld = false;
        }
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
                mc->TakeFilterMeshIfUnset();
                if (mc->convex()) {
                    if (mc->vertices().empty()) break;
                    auto hull = std::make_unique<btConvexHullShape>();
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
        c->shapeDirty = false;
    }

    void Place(ColliderBody* c, const Matrix4x4& M) {
        Transform* t = c->owner->transform();
        Vector3 pos = t->position();
        Quaternion rot = t->rotation();
        Vector3 scale = c->builtScale;
        Vector3 center = LocalCenter(c->owner);
        Vector3 offset = rot * (center * scale);
        c->objTransform = BtTR(pos + offset, rot);
        c->object.setWorldTransform(c->objTransform);
        c->object.setInterpolationWorldTransform(c->objTransform);
        c->shapeToWorld = glm::translate(M, center);
        if (auto* sp = dynamic_cast<SphereCollider*>(c->owner)) {
            c->worldCenter = Vector3(M * Vector4(center, 1));
            c->worldRadius = sp->radius() * MaxAbs(scale);
        }
        c->lastMatrix = M;
        c->placed = true;
        if (c->inWorld) world.updateSingleAabb(&c->object);
    }

    void UpdateMembership(ColliderBody* c) {
        int group = c->attached ? GroupQueryOnly : GroupStatic;
        int mask = c->attached ? 0 : GroupDynamic;
        bool want = c->shape != nullptr;
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c->owner->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        c->object.setCollisionFlags(flags);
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

    static Matrix4x4 RigidMatrix(Transform* t) {
        return glm::translate(Matrix4x4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
    }

    void RebuildBody(Rigidbody* r) {
        Rigidbody::Body* b = r->m_body.get();
        if (b->inWorld) {
            world.removeRigidBody(b->body.get());
            b->inWorld = false;
        }
        Transform* t = r->transform();
        Matrix4x4 inv = glm::inverse(RigidMatrix(t));
        auto compound = std::make_unique<btCompoundShape>(true, int(b->parts.size()));
        for (ColliderBody* c : b->parts) {
            if (!c->shape) continue;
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
            relPos += relRot * (LocalCenter(c->owner) * c->builtScale);
            compound->addChildShape(BtTR(relPos, relRot), c->shape.get());
        }
        btCollisionShape* shape = compound.get();
        // One convex part in the body's own frame: use it directly, so that continuous
        // collision (convex shapes only) keeps small fast parts from passing through.
        if (compound->getNumChildShapes() == 1 && compound->getChildShape(0)->isConvex()) {
            const btTransform& ct = compound->getChildTransform(0);
            btQuaternion q = ct.getRotation();
            if (ct.getOrigin().length2() < 1e-12f && std::fabs(std::fabs(q.w()) - 1) < 1e-6f)
                shape = compound->getChildShape(0);
        }
        if (compound->getNumChildShapes() == 0) {
            if (!b->empty) b->empty = std::make_unique<btEmptyShape>();
            shape = b->empty.get();
        }
        float mass = r->isKinematic() ? 0.0f : std::max(r->mass(), 1e-7f);
        btVector3 inertia(0, 0, 0);
        if (mass > 0 && shape != b->empty.get() && compound->getNumChildShapes() > 0)
            shape->calculateLocalInertia(mass, inertia);
        else if (mass > 0)
            inertia = btVector3(mass, mass, mass) * 0.1f;
        btTransform tr = BtTR(t->position(), t->rotation());
        if (!b->body) {
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
            info.m_startWorldTransform = tr;
            info.m_friction = 0.6f;
            b->body = std::make_unique<btRigidBody>(info);
            b->body->setUserPointer(nullptr);
            b->body->setLinearVelocity(Bt(r->m_pendingVelocity));
            b->body->setAngularVelocity(Bt(r->m_pendingAngular));
        } else {
            b->body->setCollisionShape(shape);
            b->body->setMassProps(mass, inertia);
            b->body->updateInertiaTensor();
        }
        b->compound = std::move(compound);
        int flags = b->body->getCollisionFlags() &
                    ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (r->isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (shape == b->empty.get()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        b->body->setCollisionFlags(flags);
        b->body->setActivationState(r->isKinematic() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        if (!r->isKinematic()) b->body->forceActivationState(ACTIVE_TAG);
        // Continuous collision for small fast parts (a thin chip must not pass through a thin floor).
        if (shape != b->empty.get()) {
            btVector3 mn, mx;
            shape->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 ext = mx - mn;
            float smallest = std::max(0.0f, float(std::min({ext.x(), ext.y(), ext.z()})));
            b->body->setCcdMotionThreshold(smallest * 0.5f);
            b->body->setCcdSweptSphereRadius(smallest * 0.4f);
        }
        world.addRigidBody(b->body.get(), GroupDynamic, GroupDynamic | GroupStatic);
        b->inWorld = true;
        b->compoundDirty = false;
        b->propsDirty = true;
        b->body->setWorldTransform(tr);
        b->body->setInterpolationWorldTransform(tr);
        b->lastMatrix = t->localToWorldMatrix();
        b->placed = true;
    }

    void ApplyProps(Rigidbody* r) {
        Rigidbody::Body* b = r->m_body.get();
        btRigidBody* body = b->body.get();
        if (r->useGravity() && !r->isKinematic()) {
            body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(Bt(gravity));
        } else {
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0, 0, 0));
        }
        auto damping = [](float d) {
            return d <= 0 ? 0.0f : std::clamp(1.0f - 1.0f / (1.0f + d), 0.0f, 1.0f);
        };
        body->setDamping(damping(r->drag()), damping(r->angularDrag()));
        body->setAngularFactor(r->freezeRotation() ? 0.0f : 1.0f);
        b->propsDirty = false;
    }

    void Sync() {
        uint64_t v = Transform::changeVersion();
        if (!structureDirty && v == syncedVersion) return;
        bool structure = structureDirty;
        structureDirty = false;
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
                if (scale != c->builtScale) c->shapeDirty = true;
            }
            if (c->shapeDirty) {
                RebuildShape(c, t->lossyScale());
                moved = true;
                membership = true;
                if (c->attached) c->attached->m_body->compoundDirty = true;
            }
            if (moved) {
                Place(c, M);
                if (c->attached) {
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
            if (b->propsDirty) ApplyProps(r);
            const Matrix4x4& M = t->localToWorldMatrix();
            if (!b->placed || M != b->lastMatrix) {
                btTransform tr = BtTR(t->position(), t->rotation());
                b->body->setWorldTransform(tr);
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
            if (inWorldAfter > inWorldBefore + 16) broadphase.optimize();  // rebalance after bulk adds
        }
        syncedVersion = Transform::changeVersion();
    }

    void Step(float dt) {
        if (bodies.empty() || dt <= 0) return;
        Sync();
        world.stepSimulation(dt, 0);
        for (Rigidbody* r : bodies) {
            Rigidbody::Body* b = r->m_body.get();
            if (r->isKinematic() || !b->body || !b->body->isActive()) continue;
            const btTransform& tr = b->body->getWorldTransform();
            Transform* t = r->transform();
            t->SetPositionAndRotation(Gl(tr.getOrigin()), glm::normalize(Gl(tr.getRotation())));
            b->lastMatrix = t->localToWorldMatrix();
        }
    }

    // ---- ray casts

    struct RayQuery {
        Vector3 origin, dir;
        float length = 0;
        int mask = 0;
        bool hitTriggers = true;
        const ColliderBody* only = nullptr;
    };

    struct Candidate {
        ColliderBody* c = nullptr;
        float t = 0;
        Vector3 normal{0};
        int triangle = -1;
    };

    static bool Accept(const ColliderBody* c, const RayQuery& q) {
        if (!c) return false;
        if (q.only) return c == q.only;
        if (!(q.mask & LayerMask::ShiftedBit(c->owner->gameObject()->layer()))) return false;
        if (c->owner->isTrigger() && !q.hitTriggers) return false;
        return true;
    }

    // Exact ray against a box or a sphere; false from inside or on a miss.
    static bool Analytic(const ColliderBody* c, const RayQuery& q, float& tOut, Vector3& nOut) {
        if (c->owner->kind() == Collider::Kind::Sphere) {
            Vector3 oc = q.origin - c->worldCenter;
            float r = c->worldRadius;
            float cc = glm::dot(oc, oc) - r * r;
            if (cc <= 0) return false;  // inside
            float b = glm::dot(oc, q.dir);
            float disc = b * b - cc;
            if (b > 0 || disc < 0) return false;
            float t = -b - std::sqrt(disc);
            if (t < 0 || t > q.length) return false;
            tOut = t;
            nOut = glm::normalize(q.origin + q.dir * t - c->worldCenter);
            return true;
        }
        auto* box = static_cast<BoxCollider*>(c->owner);
        if (std::fabs(glm::determinant(c->shapeToWorld)) < 1e-18f) return false;  // scaled to nothing
        Matrix4x4 inv = glm::inverse(c->shapeToWorld);
        Vector3 o = Vector3(inv * Vector4(q.origin, 1));
        Vector3 d = Vector3(inv * Vector4(q.dir, 0));
        Vector3 h = box->size() * 0.5f;
        float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
        int axis = -1;
        float sign = 0;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(d[i]) < 1e-12f) {
                if (o[i] < -h[i] || o[i] > h[i]) return false;
                continue;
            }
            float t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
            float s = -1;
            if (t1 > t2) std::swap(t1, t2), s = 1;
            if (t1 > tmin) tmin = t1, axis = i, sign = s;
            tmax = std::min(tmax, t2);
            if (tmin > tmax) return false;
        }
        if (axis < 0 || !std::isfinite(tmin) || tmin < 0 || tmin > q.length)
            return false;  // inside, behind or too far
        Vector3 ln(0);
        ln[axis] = sign;
        Matrix4x4 nm = glm::transpose(inv);
        Vector3 wn = Vector3(nm * Vector4(ln, 0));
        if (glm::length(wn) == 0) return false;
        tOut = tmin;
        nOut = glm::normalize(wn);
        return true;
    }

    struct Callback : btCollisionWorld::RayResultCallback {
        const RayQuery& q;
        bool all;
        Candidate best;
        std::unordered_map<ColliderBody*, Candidate> hits;  // all-hits: nearest per collider
        Callback(const RayQuery& query, bool allHits) : q(query), all(allHits) {
            m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
        }

        void Record(ColliderBody* c, float t, Vector3 n, int tri) {
            if (all) {
                auto it = hits.find(c);
                if (it == hits.end() || t < it->second.t) hits[c] = {c, t, n, tri};
                return;
            }
            if (!best.c || t < best.t) {
                best = {c, t, n, tri};
                m_closestHitFraction = t / q.length;
                m_collisionObject = &c->object;
            }
        }

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
            auto* c = static_cast<ColliderBody*>(obj->getUserPointer());
            if (!Accept(c, q)) return false;
            if (c->owner->kind() != Collider::Kind::Mesh) {
                float t;
                Vector3 n;
                if (Analytic(c, q, t, n)) const_cast<Callback*>(this)->Record(c, t, n, -1);
                return false;  // answered here, no narrow phase
            }
            return true;
        }

        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            auto* c = static_cast<ColliderBody*>(r.m_collisionObject->getUserPointer());
            float t = r.m_hitFraction * q.length;
            Vector3 n = Gl(r.m_hitNormalLocal);
            if (!normalInWorldSpace)
                n = Gl(r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
            int tri = -1;
            bool concave = !static_cast<MeshCollider*>(c->owner)->convex();
            if (concave && r.m_localShapeInfo) tri = r.m_localShapeInfo->m_triangleIndex;
            if (!concave && r.m_hitFraction <= 0)
                return all ? btScalar(1) : m_closestHitFraction;  // from inside
            Record(c, t, glm::length(n) > 0 ? glm::normalize(n) : n, tri);
            return all ? btScalar(1) : m_closestHitFraction;
        }
    };

    // Clips an unlimited ray to the scene's bounds. False when the ray misses them.
    bool RayLength(const Ray& ray, float maxDistance, float& length) {
        btVector3 mn, mx;
        broadphase.getBroadphaseAabb(mn, mx);
        float tmin = 0, tmax = std::numeric_limits<float>::infinity();
        for (int i = 0; i < 3; ++i) {
            float o = ray.origin[i], d = ray.direction[i];
            float lo = mn[i] - 1, hi = mx[i] + 1;
            if (std::fabs(d) < 1e-12f) {
                if (o < lo || o > hi) return false;
                continue;
            }
            float t1 = (lo - o) / d, t2 = (hi - o) / d;
            if (t1 > t2) std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            if (tmin > tmax) return false;
        }
        length = std::min(maxDistance, tmax);
        return length > 0;
    }

    void Fill(const Candidate& k, const RayQuery& q, RaycastHit& hit) {
        hit = RaycastHit{};
        hit.SetCollider(k.c->owner);
        hit.distance = k.t;
        hit.point = q.origin + q.dir * k.t;
        hit.normal = k.normal;
        if (k.triangle >= 0) {
            auto* mc = static_cast<MeshCollider*>(k.c->owner);
            const auto& tris = mc->triangles();
            size_t i = size_t(k.triangle) * 3;
            if (i + 2 < tris.size()) {
                const Matrix4x4& M = k.c->lastMatrix;
                Vector3 p0 = Vector3(M * Vector4(mc->vertices()[size_t(tris[i])], 1));
                Vector3 p1 = Vector3(M * Vector4(mc->vertices()[size_t(tris[i + 1])], 1));
                Vector3 p2 = Vector3(M * Vector4(mc->vertices()[size_t(tris[i + 2])], 1));
                Vector3 e1 = p1 - p0, e2 = p2 - p0, ep = hit.point - p0;
                float d11 = glm::dot(e1, e1), d12 = glm::dot(e1, e2), d22 = glm::dot(e2, e2);
                float dp1 = glm::dot(ep, e1), dp2 = glm::dot(ep, e2);
                float den = d11 * d22 - d12 * d12;
                if (den != 0) {
                    float b1 = (d22 * dp1 - d12 * dp2) / den;
                    float b2 = (d11 * dp2 - d12 * dp1) / den;
                    hit.barycentricCoordinate = Vector3(1 - b1 - b2, b1, b2);
                }
                hit.triangleIndex = k.triangle;
                Vector3 fn = glm::cross(e1, e2);
                if (glm::length(fn) > 0) hit.normal = glm::normalize(fn);
                if (mc->uv().size() == mc->vertices().size()) {
                    const Vector3& w = hit.barycentricCoordinate;
                    hit.textureCoord = mc->uv()[size_t(tris[i])] * w.x + mc->uv()[size_t(tris[i + 1])] * w.y +
                                       mc->uv()[size_t(tris[i + 2])] * w.z;
                }
            }
        }
    }

    bool Cast(const Ray& ray, float maxDistance, int mask, QueryTriggerInteraction qt, bool all,
              std::vector<RaycastHit>* out, RaycastHit* closest) {
        Sync();
        if (colliders.empty() || glm::length(ray.direction) == 0 || !(maxDistance > 0)) return false;
        RayQuery q;
        q.origin = ray.origin;
        q.dir = glm::normalize(ray.direction);
        q.mask = mask;
        q.hitTriggers =
            qt == QueryTriggerInteraction::UseGlobal ? hitTriggers : qt == QueryTriggerInteraction::Collide;
        if (!RayLength(Ray(q.origin, q.dir), maxDistance, q.length)) return false;
        Callback cb(q, all);
        cb.m_collisionFilterMask = GroupStatic | GroupQueryOnly;
        world.rayTest(Bt(q.origin), Bt(q.origin + q.dir * q.length), cb);
        if (!all) {
            if (!cb.best.c) return false;
            Fill(cb.best, q, *closest);
            return true;
        }
        std::vector<Candidate> list;
        for (auto& [c, k] : cb.hits) list.push_back(k);
        std::sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) { return a.t < b.t; });
        for (const Candidate& k : list) {
            RaycastHit h;
            Fill(k, q, h);
            out->push_back(h);
        }
        return !list.empty();
    }

    bool CastOne(const Collider* col, const Ray& ray, float maxDistance, RaycastHit& hit) {
        Sync();
        ColliderBody* c = col->m_body.get();
        if (!c->registered || !c->shape || glm::length(ray.direction) == 0 || !(maxDistance > 0))
            return false;
        RayQuery q;
        q.origin = ray.origin;
        q.dir = glm::normalize(ray.direction);
        q.only = c;
        if (!RayLength(Ray(q.origin, q.dir), maxDistance, q.length)) return false;
        Callback cb(q, false);
        if (c->owner->kind() != Collider::Kind::Mesh) {
            float t;
            Vector3 n;
            if (!Analytic(c, q, t, n)) return false;
            cb.Record(c, t, n, -1);
        } else {
            btTransform from(btQuaternion::getIdentity(), Bt(q.origin));
            btTransform to(btQuaternion::getIdentity(), Bt(q.origin + q.dir * q.length));
            btCollisionWorld::rayTestSingle(from, to, &c->object, c->shape.get(), c->objTransform, cb);
        }
        if (!cb.best.c) return false;
        Fill(cb.best, q, hit);
        return true;
    }
};

}  // namespace engine::physics_detail

namespace engine {

using physics_detail::PhysicsScene;

// ---- RaycastHit

Collider* RaycastHit::collider() const {
    return dynamic_cast<Collider*>(ResolveObject(m_collider));
}
void RaycastHit::SetCollider(Collider* c) {
    m_collider = c ? c->id() : ObjectId{};
}

Transform* RaycastHit::transform() const {
    Collider* c = collider();
    return c ? c->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider();
    return c ? c->attachedRigidbody() : nullptr;
}

// ---- Physics

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction t) {
    if (PhysicsScene::Get().Cast(ray, maxDistance, layerMask, t, false, nullptr, &hit)) return true;
    hit = RaycastHit{};
    return false;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask) {
    RaycastHit h;
    return Raycast(ray, h, maxDistance, layerMask);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction t) {
    std::vector<RaycastHit> out;
    PhysicsScene::Get().Cast(ray, maxDistance, layerMask, t, true, &out, nullptr);
    return out;
}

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
void Physics::SetAutoSimulation(bool v) {
    PhysicsScene::Get().autoSimulation = v;
}
void Physics::SyncTransforms() {
    PhysicsScene::Get().Sync();
}
void Physics::Simulate(float step) {
    PhysicsScene::Get().Step(step);
}
int Physics::colliderCount() {
    return int(PhysicsScene::Get().colliders.size());
}

// ---- Collider

Collider::Collider() : m_body(std::make_unique<physics_detail::ColliderBody>()) {
    m_body->owner = this;
}

Collider::Collider(const Collider& o)
    : Behaviour(o), m_body(std::make_unique<physics_detail::ColliderBody>()), m_isTrigger(o.m_isTrigger) {
    m_body->owner = this;
}

Collider::~Collider() {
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
        PhysicsScene::Get().Sync();
        return m_body->attached;
    }
    return PhysicsScene::FindAttached(const_cast<Collider*>(this));
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    if (PhysicsScene::Get().CastOne(this, ray, maxDistance, hit)) return true;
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
    m_uv = uv.size() == m_vertices.size() ? std::move(uv) : std::vector<Vector2>{};
    MarkShapeDirty();
}

// ---- Rigidbody

Rigidbody::Rigidbody() : m_body(std::make_unique<Body>()) {
    m_body->owner = this;
}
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
    PhysicsScene::Get().structureDirty = true;
}

void Rigidbody::MarkChanged(bool rebuild) {
    if (rebuild) m_body->compoundDirty = true;
    m_body->propsDirty = true;
    PhysicsScene::Get().structureDirty = true;
}

void Rigidbody::SetMass(float m) {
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
    WakeUp();
}
void Rigidbody::SetIsKinematic(bool v) {
    m_isKinematic = v;
    MarkChanged(true);
}
void Rigidbody::SetFreezeRotation(bool v) {
    m_freezeRotation = v;
    MarkChanged(false);
}

Vector3 Rigidbody::velocity() const {
    return m_body->body ? physics_detail::Gl(m_body->body->getLinearVelocity()) : m_pendingVelocity;
}
void Rigidbody::SetVelocity(Vector3 v) {
    m_pendingVelocity = v;
    if (m_body->body) {
        m_body->body->setLinearVelocity(physics_detail::Bt(v));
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
    PhysicsScene::Get().Sync();
    btRigidBody* b = m_body->body.get();
    if (!b) {
        if (mode == ForceMode::VelocityChange)
            m_pendingVelocity += f;
        else if (mode == ForceMode::Impulse)
            m_pendingVelocity += f / m_mass;
        return;
    }
    b->activate(true);
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(physics_detail::Bt(f));
            break;
        case ForceMode::Acceleration:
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
void Rigidbody::MovePosition(Vector3 p) {
    if (transform()) transform()->SetPosition(p);
    WakeUp();
}
void Rigidbody::MoveRotation(Quaternion q) {
    if (transform()) transform()->SetRotation(q);
    WakeUp();
}
bool Rigidbody::IsSleeping() const {
    btRigidBody* b = m_body->body.get();
    return b && !m_isKinematic && b->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::WakeUp() {
    if (btRigidBody* b = m_body->body.get()) b->activate(true);
}
void Rigidbody::Sleep() {
    if (btRigidBody* b = m_body->body.get(); b && !m_isKinematic) {
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
    }
}

// ---- object templates

// The physics components, and the camera (engine/render cannot see the registry; this is
// the lowest library that sees both).
VORNIX_REGISTER_COMPONENT(BoxCollider, .Property("center", &BoxCollider::SetCenter)
                                           .Property("size", &BoxCollider::SetSize)
                                           .Property("isTrigger", &Collider::SetIsTrigger));
VORNIX_REGISTER_COMPONENT(SphereCollider, .Property("center", &SphereCollider::SetCenter)
                                              .Property("radius", &SphereCollider::SetRadius)
                                              .Property("isTrigger", &Collider::SetIsTrigger));
VORNIX_REGISTER_COMPONENT(MeshCollider, .Property("sharedMesh", &MeshCollider::SetSharedMesh)
                                            .Property("convex", &MeshCollider::SetConvex)
                                            .Property("isTrigger", &Collider::SetIsTrigger));
VORNIX_REGISTER_COMPONENT(Rigidbody, .Property("mass", &Rigidbody::SetMass)
                                         .Property("drag", &Rigidbody::SetDrag)
                                         .Property("angularDrag", &Rigidbody::SetAngularDrag)
                                         .Property("useGravity", &Rigidbody::SetUseGravity)
                                         .Property("isKinematic", &Rigidbody::SetIsKinematic)
                                         .Property("freezeRotation", &Rigidbody::SetFreezeRotation)
                                         .Property("velocity", &Rigidbody::SetVelocity));
VORNIX_REGISTER_COMPONENT(Camera, .Property("orthographic", &Camera::SetOrthographic)
                                      .Property("orthographicSize", &Camera::SetOrthographicSize)
                                      .Property("fieldOfView", &Camera::SetFieldOfView)
                                      .Property("nearClipPlane", &Camera::SetNearClipPlane)
                                      .Property("farClipPlane", &Camera::SetFarClipPlane)
                                      .Property("rect", &Camera::SetRect)
                                      .Property("depth", &Camera::SetDepth)
                                      .Property("cullingMask", &Camera::SetCullingMask)
                                      .Property("clearFlags", &Camera::SetClearFlags)
                                      .Property("backgroundColor", &Camera::SetBackgroundColor));
[[maybe_unused]] static const bool kEnumsRegistered = [] {
    EnumNames::Register(kCameraClearFlagsNames);
    return true;
}();

}  // namespace engine
