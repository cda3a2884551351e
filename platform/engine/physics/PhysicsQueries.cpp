// 3D ray casts: the broad phase of Bullet, exact tests for boxes and spheres, Bullet's
// narrow phase for meshes.
#include <limits>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine::physics_detail {

namespace {

// One ray as the tests below see it. dir must have unit length, so that t values are world
// distances.
struct RayQuery {
    Vector3 origin, dir;
    float length = 0;
    int mask = 0;
    bool hitTriggers = true;
    // When set, limits the query to this collider and bypasses the layer and trigger filters.
    const ColliderBody* only = nullptr;
};

// A hit before it is turned into a RaycastHit; triangle stays -1 unless a non-convex mesh supplied
// an index.
struct Candidate {
    ColliderBody* c = nullptr;
    float t = 0;
    Vector3 normal{0};
    int triangle = -1;
};

bool Accept(const ColliderBody* c, const RayQuery& q) {
    if (!c) return false;
    // Must come before the mask test, since CastOne leaves mask at 0 and every layer would fail.
    if (q.only) return c == q.only;
    if (!(q.mask & LayerMask::ShiftedBit(c->owner->gameObject()->layer()))) return false;
    if (c->owner->isTrigger() && !q.hitTriggers) return false;
    return true;
}

// Exact ray against a box or a sphere; false from inside or on a miss.
bool Analytic(const ColliderBody* c, const RayQuery& q, float& tOut, Vector3& nOut) {
    if (c->owner->kind() == Collider::Kind::Sphere) {
        Vector3 oc = q.origin - c->worldCenter;
        float r = c->worldRadius;
        // With a unit direction the hit solves t*t + 2*b*t + cc = 0. A sphere of radius 1 centred
        // 5 ahead gives cc = 24, b = -5, disc = 1, and so t = 5 - 1 = 4.
        float cc = glm::dot(oc, oc) - r * r;
        if (cc <= 0) return false;  // inside
        float b = glm::dot(oc, q.dir);
        float disc = b * b - cc;
        // A positive b means the centre lies behind an origin that is already outside, so the ray
        // is moving away.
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
    // Left unnormalised on purpose: the same t then holds in box space and in world space. For a
    // box scaled by 2, a world direction of 1 becomes 0.5; from local x -4 to the face at -1 that
    // gives t = 6, the world distance.
    Vector3 d = Vector3(inv * Vector4(q.dir, 0));
    Vector3 h = box->size() * 0.5f;
    float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: dividing would blow up, so only the position between
        // them matters.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        // A ray travelling in the positive direction enters through the negative face, hence -1;
        // swapped distances mean the opposite.
        float s = -1;
        if (t1 > t2) std::swap(t1, t2), s = 1;
        // The ray is inside the box only once it has entered all three slabs, so the latest entry
        // names the face that was hit.
        if (t1 > tmin) tmin = t1, axis = i, sign = s;
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0 || !std::isfinite(tmin) || tmin < 0 || tmin > q.length)
        return false;  // inside, behind or too far
    Vector3 ln(0);
    ln[axis] = sign;
    // Normals need the inverse transpose to stay perpendicular to a face under uneven scale;
    // dropping w afterwards discards what the translation adds.
    Matrix4x4 nm = glm::transpose(inv);
    Vector3 wn = Vector3(nm * Vector4(ln, 0));
    if (glm::length(wn) == 0) return false;
    tOut = tmin;
    nOut = glm::normalize(wn);
    return true;
}

// Collects hits along two paths. Boxes and spheres are solved during needsCollision, while meshes
// go on to Bullet's narrow phase and return through addSingleResult; both end in Record.
struct Callback : btCollisionWorld::RayResultCallback {
    const RayQuery& q;
    bool all;
    Candidate best;
    std::unordered_map<ColliderBody*, Candidate> hits;  // all-hits: nearest per collider
    Callback(const RayQuery& query, bool allHits) : q(query), all(allHits) {
        // Mesh triangles facing away from the ray are not hit.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }

    void Record(ColliderBody* c, float t, Vector3 n, int tri) {
        if (all) {
            auto it = hits.find(c);
            // A non-convex mesh can report several triangles, and only the nearest stands for the
            // collider.
            if (it == hits.end() || t < it->second.t) hits[c] = {c, t, n, tri};
            return;
        }
        if (!best.c || t < best.t) {
            best = {c, t, n, tri};
            // Shortens the ray for the rest of Bullet's traversal: a hit at 5 on a ray of length
            // 20 sets 0.25, so meshes beyond it are cut off early.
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
            // Bullet declares this filter const, but answering here has to store a hit, hence the
            // cast.
            if (Analytic(c, q, t, n)) const_cast<Callback*>(this)->Record(c, t, n, -1);
            return false;  // answered here, no narrow phase
        }
        return true;
    }

    // Only meshes arrive here, since needsCollision and CastOne keep the other kinds out, and the
    // cast to MeshCollider depends on that. The return value is the fraction at which Bullet cuts
    // the ray: 1 keeps its full length.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        auto* c = static_cast<ColliderBody*>(r.m_collisionObject->getUserPointer());
        float t = r.m_hitFraction * q.length;
        Vector3 n = Gl(r.m_hitNormalLocal);
        if (!normalInWorldSpace)
            n = Gl(r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
        int tri = -1;
        bool concave = !static_cast<MeshCollider*>(c->owner)->convex();
        if (concave && r.m_localShapeInfo) tri = r.m_localShapeInfo->m_triangleIndex;
        if (!concave && r.m_hitFraction <= 0) return all ? btScalar(1) : m_closestHitFraction;  // from inside
        // A zero normal is passed on as it is, since normalising it would divide by zero.
        Record(c, t, glm::length(n) > 0 ? glm::normalize(n) : n, tri);
        return all ? btScalar(1) : m_closestHitFraction;
    }
};

// Clips an unlimited ray to the scene's bounds. False when the ray misses them.
bool RayLength(btBroadphaseInterface& broadphase, const Ray& ray, float maxDistance, float& length) {
    btVector3 mn, mx;
    broadphase.getBroadphaseAabb(mn, mx);
    // Starting at 0 ignores everything behind the origin, so bounds wholly behind the ray fail the
    // tmin > tmax test.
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
    // Finite rays are shortened too: with bounds 10 to 20 ahead, padded to 21, a limit of 100
    // becomes 21 while a limit of 15 stays. The start is not moved.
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
        // An index outside the mesh's triangle list leaves the hit with Bullet's normal and no
        // triangle data.
        if (i + 2 < tris.size()) {
            // The matrix from the last Sync, so the corners match the placement the ray was tested
            // against.
            const Matrix4x4& M = k.c->lastMatrix;
            Vector3 p0 = Vector3(M * Vector4(mc->vertices()[size_t(tris[i])], 1));
            Vector3 p1 = Vector3(M * Vector4(mc->vertices()[size_t(tris[i + 1])], 1));
            Vector3 p2 = Vector3(M * Vector4(mc->vertices()[size_t(tris[i + 2])], 1));
            Vector3 e1 = p1 - p0, e2 = p2 - p0, ep = hit.point - p0;
            // Solves for the hit's weights on the two edges. With corners (0,0,0), (1,0,0),
            // (0,1,0) and a hit at (0.25, 0.5, 0), b1 is 0.25 and b2 is 0.5, which leaves 0.25 for
            // the first corner.
            float d11 = glm::dot(e1, e1), d12 = glm::dot(e1, e2), d22 = glm::dot(e2, e2);
            float dp1 = glm::dot(ep, e1), dp2 = glm::dot(ep, e2);
            float den = d11 * d22 - d12 * d12;
            // A triangle without area has no unique weights, so the coordinate keeps its default.
            if (den != 0) {
                float b1 = (d22 * dp1 - d12 * dp2) / den;
                float b2 = (d11 * dp2 - d12 * dp1) / den;
                hit.barycentricCoordinate = Vector3(1 - b1 - b2, b1, b2);
            }
            hit.triangleIndex = k.triangle;
            Vector3 fn = glm::cross(e1, e2);
            if (glm::length(fn) > 0) hit.normal = glm::normalize(fn);
            // Texture coordinates are blended only when there is one per vertex; otherwise the
            // same indices could run past the end.
            if (mc->uv().size() == mc->vertices().size()) {
                const Vector3& w = hit.barycentricCoordinate;
                hit.textureCoord = mc->uv()[size_t(tris[i])] * w.x + mc->uv()[size_t(tris[i + 1])] * w.y +
                                   mc->uv()[size_t(tris[i + 2])] * w.z;
            }
        }
    }
}

}  // namespace

// With all set, hits are appended to out; otherwise the nearest goes to closest. Only the pointer
// for the chosen mode is used, so the other may be null. On a miss neither is written.
bool PhysicsScene::Cast(const Ray& ray, float maxDistance, int mask, QueryTriggerInteraction qt, bool all,
                        std::vector<RaycastHit>* out, RaycastHit* closest) {
    Sync();
    if (colliders.empty() || glm::length(ray.direction) == 0 || !(maxDistance > 0)) return false;
    RayQuery q;
    q.origin = ray.origin;
    q.dir = glm::normalize(ray.direction);
    q.mask = mask;
    q.hitTriggers =
        qt == QueryTriggerInteraction::UseGlobal ? hitTriggers : qt == QueryTriggerInteraction::Collide;
    if (!RayLength(broadphase, Ray(q.origin, q.dir), maxDistance, q.length)) return false;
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
    // The hash map has no useful order, so distance order is made here.
    std::sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) { return a.t < b.t; });
    for (const Candidate& k : list) {
        RaycastHit h;
        Fill(k, q, h);
        out->push_back(h);
    }
    return !list.empty();
}

// Tests a single collider without the broad phase. A disabled collider or one without a shape is a
// miss, and hit is left untouched on failure.
bool PhysicsScene::CastOne(const Collider* col, const Ray& ray, float maxDistance, RaycastHit& hit) {
    Sync();
    ColliderBody* c = col->m_body.get();
    if (!c->registered || !c->shape || glm::length(ray.direction) == 0 || !(maxDistance > 0)) return false;
    RayQuery q;
    q.origin = ray.origin;
    q.dir = glm::normalize(ray.direction);
    q.only = c;
    if (!RayLength(broadphase, Ray(q.origin, q.dir), maxDistance, q.length)) return false;
    Callback cb(q, false);
    if (c->owner->kind() != Collider::Kind::Mesh) {
        float t;
        Vector3 n;
        // rayTestSingle does not go through needsCollision, where boxes and spheres are normally
        // solved, so the exact test is called directly.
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

// Asks the collider for its body at call time; the hit itself does not store one.
Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider();
    return c ? c->attachedRigidbody() : nullptr;
}

// ---- Physics

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction t) {
    if (PhysicsScene::Get().Cast(ray, maxDistance, layerMask, t, false, nullptr, &hit)) return true;
    // Cast leaves the hit alone on a miss, so it is cleared here to stop a reused variable from
    // showing an earlier result.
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

}  // namespace engine
