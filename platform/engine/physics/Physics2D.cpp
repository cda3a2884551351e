/*
 * Answers 2D ray and point queries against a Box2D world that holds one static body for each
 * enabled collider; nothing here steps that world, so it serves as a spatial index. Enabling a
 * collider registers its Body2D with the single shared Scene2D, and disabling or destroying the
 * collider takes it out again. Shapes and positions are copied lazily: shape setters raise dirty
 * flags, and Sync brings bodies and fixtures up to date before a query runs. Containing and Accept
 * read whatever the last Sync left, so their callers must sync first.
 */
#include "engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/ComponentFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/MouseEvents.h"

namespace engine::physics2d_detail {

// Links a collider to its Box2D objects and lives as long as the collider does. The world owns
// body and fixture; both are null while unregistered, and fixture also stays null when the shape
// has no area.
struct Body2D {
    Collider2D* owner = nullptr;
    b2Body* body = nullptr;
    b2Fixture* fixture = nullptr;
    bool registered = false;
    bool shapeDirty = true;
    // False while the Box2D body has not been positioned since Register, so the next Sync places
    // it even if the matrix equals lastMatrix.
    bool placed = false;
    Matrix4x4 lastMatrix{1.0f};
    // Scale baked into the current fixture; a different transform scale means a new fixture.
    Vector2 builtScale{1, 1};
    uint64_t order = 0;
};

namespace {
Vector2 Gl(const b2Vec2& v) {
    return Vector2(v.x, v.y);
}
}  // namespace

struct Scene2D {
    b2World world{b2Vec2(0, -9.81f)};
    std::vector<Body2D*> colliders;
    uint64_t syncedVersion = ~uint64_t(0);
    // Covers changes the transform version cannot show: colliders added or removed, and edited
    // shape settings.
    bool dirty = true;
    bool hitTriggers = true;
    bool startInColliders = true;
    uint64_t nextOrder = 0;
    b2AABB bounds{};
    bool hasBounds = false;

    Scene2D() {
        MouseEvents::EnsureHooked();
        // A reset restores the two query settings only; registered colliders and their bodies stay
        // as they are.
        PlayerLoop::onReset().Add([] {
            Scene2D& s = Get();
            s.hitTriggers = true;
            s.startInColliders = true;
        });
    }
    static Scene2D& Get() {
        // Allocated once and not deleted, so colliders destroyed late in program exit can still
        // unregister.
        static Scene2D* s = new Scene2D();
        return *s;
    }

    // Creates an empty static body at the world origin; its fixture and pose wait for the next
    // Sync. A repeated call changes nothing, which keeps each Body2D in the list once.
    void Register(Body2D* b) {
        if (b->registered) return;
        b->registered = true;
        // Grows with every registration, so re-enabling a collider makes it the newest again for
        // Containing's ordering.
        b->order = ++nextOrder;
        b->placed = false;
        b->shapeDirty = true;
        b2BodyDef def;
        def.type = b2_staticBody;
        def.userData.pointer = reinterpret_cast<uintptr_t>(b);
        b->body = world.CreateBody(&def);
        colliders.push_back(b);
        dirty = true;
    }
    // Runs from both OnDisable and the destructor, so a second call must do nothing.
    void Unregister(Body2D* b) {
        if (!b->registered) return;
        b->registered = false;
        if (b->body) world.DestroyBody(b->body);
        b->body = nullptr;
        // DestroyBody has already destroyed the fixture along with the body, so only the pointer
        // is cleared.
        b->fixture = nullptr;
        std::erase(colliders, b);
        dirty = true;
    }

    // Replaces the fixture with one that has scale and offset baked in, because a Box2D body
    // carries only position and rotation. For a box of size (2, 1), offset (1, 0) and scale (-3,
    // 2), the half extents become (3, 1) and the offset (-3, 0): a negative scale mirrors the
    // offset but not the size.
    void Rebuild(Body2D* b, Vector2 scale) {
        if (b->fixture) b->body->DestroyFixture(b->fixture);
        b->fixture = nullptr;
        b->builtScale = scale;
        // Cleared before the early returns below, so a shape without area is not rebuilt again
        // until its settings or scale change.
        b->shapeDirty = false;
        Vector2 as = glm::abs(scale);
        Vector2 off = b->owner->offset() * scale;
        b2FixtureDef fd;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(b);
        fd.density = 0;
        if (b->owner->kind() == Collider2D::Kind::Box) {
            Vector2 half = static_cast<BoxCollider2D*>(b->owner)->size() * 0.5f * as;
            // Written as a negated test so that NaN extents are rejected too.
            if (!(half.x > 0 && half.y > 0)) return;  // nothing to hit
            b2PolygonShape box;
            box.SetAsBox(half.x, half.y, b2Vec2(off.x, off.y), 0);
            fd.shape = &box;
            b->fixture = b->body->CreateFixture(&fd);
        } else {
            // A circle cannot become an ellipse, so the larger axis scale wins: radius 0.5 under
            // scale (2, -3) gives 1.5.
            float r = static_cast<CircleCollider2D*>(b->owner)->radius() * std::max(as.x, as.y);
            if (!(r > 0)) return;
            b2CircleShape circle;
            circle.m_p.Set(off.x, off.y);
            circle.m_radius = r;
            fd.shape = &circle;
            b->fixture = b->body->CreateFixture(&fd);
        }
    }

    void Sync() {
        uint64_t v = Transform::changeVersion();
        if (!dirty && v == syncedVersion) return;
        dirty = false;
        hasBounds = false;
        for (Body2D* b : colliders) {
            Transform* t = b->owner->transform();
            const Matrix4x4& M = t->localToWorldMatrix();
            // Comparing world matrices also catches movement inherited from a parent.
            bool moved = !b->placed || M != b->lastMatrix;
            if (moved || b->shapeDirty) {
                Vector3 ls = t->lossyScale();
                Vector2 scale(ls.x, ls.y);
                // A pure move or turn keeps the fixture and only changes the body's pose.
                if (b->shapeDirty || scale != b->builtScale) Rebuild(b, scale);
                // The angle is that of the rotated x axis seen in the x-y plane: a quarter turn
                // about z gives (0, 1) and so pi/2.
                Vector3 xAxis = t->rotation() * Vector3(1, 0, 0);
                float angle = std::atan2(xAxis.y, xAxis.x);
                // Must follow Rebuild and precede the bounds code: it also refreshes the fixture's
                // bounding box, which is read below.
                b->body->SetTransform(b2Vec2(M[3].x, M[3].y), angle);
                b->lastMatrix = M;
                b->placed = true;
            }
            // The union is rebuilt from every fixture, moved or not, since a union cannot shrink
            // when one collider leaves its edge.
            if (b->fixture) {
                const b2AABB& box = b->fixture->GetAABB(0);
                if (!hasBounds)
                    bounds = box, hasBounds = true;
                else
                    bounds.Combine(box);
            }
        }
        syncedVersion = Transform::changeVersion();
    }

    bool Accept(b2Fixture* f, int mask) const {
        auto* b = reinterpret_cast<Body2D*>(f->GetUserData().pointer);
        if (!b || !b->registered) return false;
        if (!(mask & LayerMask::ShiftedBit(b->owner->gameObject()->layer()))) return false;
        // Read from the collider at query time, so switching isTrigger needs no rebuild or Sync.
        if (b->owner->isTrigger() && !hitTriggers) return false;
        return true;
    }

    // Length of the ray inside the colliders' bounds (for unlimited rays).
    float Clip(Vector2 o, Vector2 d, float distance) const {
        // Without any fixture the length is 0, and Cast stops after its check at the origin.
        if (!hasBounds) return 0;
        float tmax = std::numeric_limits<float>::infinity();
        for (int i = 0; i < 2; ++i) {
            float lo = (i ? bounds.lowerBound.y : bounds.lowerBound.x) - 1;
            float hi = (i ? bounds.upperBound.y : bounds.upperBound.x) + 1;
            // The ray runs parallel to this pair of edges: it either stays between them or misses
            // the bounds altogether.
            if (std::fabs(d[i]) < 1e-12f) {
                if (o[i] < lo || o[i] > hi) return 0;
                continue;
            }
            float t1 = (lo - o[i]) / d[i], t2 = (hi - o[i]) / d[i];
            // Keeps the nearest exit from the padded bounds. With x bounds 4 to 6, origin 0 and
            // direction (1, 0), the padded edges 3 and 7 give an exit at 7; bounds behind the
            // origin give a negative value, which ends up as 0.
            tmax = std::min(tmax, std::max(t1, t2));
        }
        return std::max(0.0f, std::min(distance, tmax));
    }

    // Collects candidates by bounding box, confirms each with an exact point test, and returns
    // them newest registration first.
    std::vector<Body2D*> Containing(Vector2 p, int mask) {
        struct Q : b2QueryCallback {
            Scene2D& s;
            Vector2 p;
            int mask;
            std::vector<Body2D*> out;
            Q(Scene2D& sc, Vector2 pt, int m) : s(sc), p(pt), mask(m) {}
            bool ReportFixture(b2Fixture* f) override {
                if (s.Accept(f, mask) && f->TestPoint(b2Vec2(p.x, p.y)))
                    out.push_back(reinterpret_cast<Body2D*>(f->GetUserData().pointer));
                return true;
            }
        } q(*this, p, mask);
        b2AABB box;
        box.lowerBound.Set(p.x - 1e-4f, p.y - 1e-4f);
        box.upperBound.Set(p.x + 1e-4f, p.y + 1e-4f);
        world.QueryAABB(&q, box);
        std::sort(q.out.begin(), q.out.end(), [](Body2D* a, Body2D* b) { return a->order > b->order; });
        // Works because order is unique per registration, so equal entries are adjacent after the
        // sort.
        q.out.erase(std::unique(q.out.begin(), q.out.end()), q.out.end());
        return q.out;
    }

    std::vector<RaycastHit2D> Cast(Vector2 origin, Vector2 direction, float distance, int mask, bool all) {
        Sync();
        std::vector<RaycastHit2D> out;
        // The negated comparison turns away NaN as well as negative distances; 0 is allowed and
        // tests the origin alone.
        if (glm::length(direction) == 0 || !(distance >= 0) || colliders.empty()) return out;
        Vector2 d = glm::normalize(direction);
        // Box2D needs a finite end point, so an infinite ray is cut where it leaves the colliders'
        // bounds.
        float length = std::isinf(distance) ? Clip(origin, d, distance) : distance;
        std::vector<Body2D*> seen;
        auto make = [&](Body2D* b, Vector2 p, Vector2 n, float dist) {
            RaycastHit2D h;
            h.SetCollider(b->owner);
            h.point = p;
            h.normal = n;
            h.distance = dist;
            // For an unlimited ray the fraction is relative to the clipped length.
            h.fraction = length > 0 ? dist / length : 0;
            h.centroid = p;
            return h;
        };
        // Box2D's ray cast does not report a shape that contains the origin, so those come from a
        // point test. With the setting off they are simply left out.
        if (startInColliders) {
            for (Body2D* b : Containing(origin, mask)) {
                out.push_back(make(b, origin, -d, 0));
                seen.push_back(b);
                if (!all) return out;
            }
        }
        if (length <= 0) return out;
        struct R : b2RayCastCallback {
            Scene2D& s;
            int mask;
            bool all;
            std::vector<std::pair<float, std::pair<Body2D*, std::pair<Vector2, Vector2>>>> hits;
            R(Scene2D& sc, int m, bool a) : s(sc), mask(m), all(a) {}
            float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
                // Returning -1 tells Box2D to ignore this fixture and carry on with the ray
                // unchanged.
                if (!s.Accept(f, mask)) return -1;
                hits.push_back(
                    {fraction, {reinterpret_cast<Body2D*>(f->GetUserData().pointer), {Gl(p), Gl(n)}}});
                // Returning the fraction shortens the ray to this hit, so later reports can only
                // be nearer; 1 keeps the full length to gather everything.
                return all ? 1.0f : fraction;
            }
        } r(*this, mask, all);
        Vector2 end = origin + d * length;
        world.RayCast(&r, b2Vec2(origin.x, origin.y), b2Vec2(end.x, end.y));
        // Box2D reports fixtures in tree order, not by distance, and even a single-hit cast may
        // record a farther one first.
        std::stable_sort(r.hits.begin(), r.hits.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [fraction, rest] : r.hits) {
            Body2D* b = rest.first;
            if (std::find(seen.begin(), seen.end(), b) != seen.end()) continue;
            seen.push_back(b);
            out.push_back(make(b, rest.second.first, rest.second.second, fraction * length));
            if (!all) break;
        }
        return out;
    }
};

}  // namespace engine::physics2d_detail

namespace engine {

using physics2d_detail::Scene2D;

// The hit stores an id instead of a pointer, so the collider is looked up afresh on each call.
Collider2D* RaycastHit2D::collider() const {
    return dynamic_cast<Collider2D*>(ResolveObject(m_collider));
}
void RaycastHit2D::SetCollider(Collider2D* c) {
    m_collider = c ? c->id() : ObjectId{};
}

Transform* RaycastHit2D::transform() const {
    Collider2D* c = collider();
    return c ? c->transform() : nullptr;
}

Collider2D::Collider2D() : m_body(std::make_unique<physics2d_detail::Body2D>()) {
    m_body->owner = this;
}
// Copies the settings but not the Box2D link: the copy gets its own unregistered Body2D and joins
// the scene through its own OnEnable.
Collider2D::Collider2D(const Collider2D& o)
    : Behaviour(o),
      m_body(std::make_unique<physics2d_detail::Body2D>()),
      m_offset(o.m_offset),
      m_isTrigger(o.m_isTrigger) {
    m_body->owner = this;
}
Collider2D::~Collider2D() {
    // The scene list holds a raw pointer to m_body, so it must be removed before the member is
    // freed.
    Scene2D::Get().Unregister(m_body.get());
}
void Collider2D::OnEnable() {
    Scene2D::Get().Register(m_body.get());
}
void Collider2D::OnDisable() {
    Scene2D::Get().Unregister(m_body.get());
}
// Also valid while disabled: Body2D exists from construction, and Register marks the shape dirty
// anyway.
void Collider2D::MarkShapeDirty() {
    m_body->shapeDirty = true;
    Scene2D::Get().dirty = true;
}

// Tests this fixture directly, so layers and the trigger setting play no part. A disabled collider
// or one without area gives false.
bool Collider2D::OverlapPoint(Vector2 p) const {
    Scene2D::Get().Sync();
    return m_body->fixture && m_body->fixture->TestPoint(b2Vec2(p.x, p.y));
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    auto hits = Scene2D::Get().Cast(origin, direction, distance, layerMask, false);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                int layerMask) {
    return Scene2D::Get().Cast(origin, direction, distance, layerMask, true);
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    Scene2D& s = Scene2D::Get();
    s.Sync();
    auto list = s.Containing(point, layerMask);
    return list.empty() ? nullptr : list.front()->owner;
}

// Walks all colliders instead of the Box2D tree, because each may lie at its own z and so meets
// the ray at a different x-y point.
RaycastHit2D Physics2D::GetRayIntersection(const Ray& ray, float distance, int layerMask) {
    Scene2D& s = Scene2D::Get();
    s.Sync();
    RaycastHit2D best;
    float bestT = std::numeric_limits<float>::infinity();
    // A ray parallel to the x-y plane has no single crossing point with any collider's plane.
    if (std::fabs(ray.direction.z) < 1e-9f) return best;
    for (physics2d_detail::Body2D* b : s.colliders) {
        if (!b->fixture || !s.Accept(b->fixture, layerMask)) continue;
        float z = b->owner->transform()->position().z;
        // Counted in lengths of ray.direction: from z -10 with direction z 2, a collider at z 0
        // gives t = 5.
        float t = (z - ray.origin.z) / ray.direction.z;
        // Rejects colliders no nearer than the best before the point test; on a tie the earlier
        // one in the list stays.
        if (t < 0 || t > distance || t >= bestT) continue;
        Vector3 p = ray.GetPoint(t);
        if (!b->fixture->TestPoint(b2Vec2(p.x, p.y))) continue;
        bestT = t;
        best = RaycastHit2D{};
        best.SetCollider(b->owner);
        best.point = Vector2(p);
        best.centroid = best.point;
        best.distance = t;
        best.fraction = std::isinf(distance) ? 0 : t / distance;
    }
    return best;
}

bool Physics2D::queriesHitTriggers() {
    return Scene2D::Get().hitTriggers;
}
void Physics2D::SetQueriesHitTriggers(bool v) {
    Scene2D::Get().hitTriggers = v;
}
bool Physics2D::queriesStartInColliders() {
    return Scene2D::Get().startInColliders;
}
void Physics2D::SetQueriesStartInColliders(bool v) {
    Scene2D::Get().startInColliders = v;
}
void Physics2D::SyncTransforms() {
    Scene2D::Get().Sync();
}
// Counts registered colliders, including those whose shape has no area, and does not sync.
int Physics2D::colliderCount() {
    return int(Scene2D::Get().colliders.size());
}

VORNIX_REGISTER_COMPONENT(BoxCollider2D, .Describe<Collider2D>().Describe<BoxCollider2D>());
VORNIX_REGISTER_COMPONENT(CircleCollider2D, .Describe<Collider2D>().Describe<CircleCollider2D>());

}  // namespace engine
