#include "tween/Shortcuts.h"

namespace tween {

using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {

// Tweens one component (axis 0..2) or all three (axis -1) of a position; with one axis,
// the setter keeps the other components where they are.
TweenPtr MoveTween(Transform* t, Vector3 to, float duration, bool local, int axis) {
    Ref<Transform> r(t);
    auto get = [r, local]() -> Vector3 {
        if (!r) return Vector3(0);
        return local ? r->localPosition() : r->position();
    };
    auto set = [r, local, axis](const Vector3& v) {
        Transform* p = r.get();
        if (!p) return;
        // Read again at every step, so an X tween and a Y tween can run on one transform together
        // without undoing each other. At (1, 2, 3), an X step to 5 writes (5, 2, 3).
        Vector3 cur = local ? p->localPosition() : p->position();
        Vector3 next = v;
        if (axis >= 0) {
            next = cur;
            next[axis] = v[axis];
        }
        if (local) p->SetLocalPosition(next);
        else p->SetPosition(next);
    };
    return To<Vector3>(get, set, to, duration)->SetTarget(t);
}

// Interpolates Euler angles per component rather than quaternions, so a turn may exceed 180
// degrees. The getter must run before the setter, because it stores the start and end that the
// setter reads.
TweenPtr RotateTween(Transform* t, Vector3 toEuler, float duration, RotateMode mode, bool local) {
    Ref<Transform> r(t);
    struct State {
        Vector3 start{0};
        Vector3 end{0};
    };
    // Shared, because the getter and setter are separate lambdas that are copied; with a State
    // held by value, the setter would not see what the getter stored.
    auto st = std::make_shared<State>();
    auto get = [r, st, local, toEuler, mode]() -> Vector3 {
        if (!r) return Vector3(0);
        Vector3 s = local ? r->localEulerAngles() : r->eulerAngles();
        st->start = s;
        // Modes not handled below keep this end as it is, so going from 0 to 720 makes two full
        // turns.
        Vector3 e = toEuler;
        if (mode == RotateMode::Fast) {
            // Moves the end to the nearest equivalent angle: from 350 to 10 the end becomes 370, a
            // turn of 20 degrees forward instead of 340 back.
            for (int i = 0; i < 3; ++i) e[i] = s[i] + engine::math::DeltaAngle(s[i], toEuler[i]);
        } else if (mode == RotateMode::WorldAxisAdd || mode == RotateMode::LocalAxisAdd) {
            // Here toEuler is an amount to add: 30 with 90 ends at 120.
            e = s + toEuler;
        }
        st->end = e;
        return s;
    };
    auto set = [r, local](const Vector3& euler) {
        Transform* p = r.get();
        if (!p) return;
        if (local) p->SetLocalRotation(engine::math::Euler(euler));
        else p->SetRotation(engine::math::Euler(euler));
    };
    // The end value depends on the start, so interpolate a 0..1 driver.
    return To<float>(
               [get] {
                   get();
                   // The getter above is called for what it stores; its return value is not
                   // needed, as the driver starts at 0.
                   return 0.0f;
               },
               [st, set](const float& f) { set(st->start + (st->end - st->start) * f); }, 1.0f, duration)
        ->SetTarget(t);
}

}  // namespace

TweenPtr DOMove(Transform* t, Vector3 to, float d) { return MoveTween(t, to, d, false, -1); }
// The zeros are placeholders: the setter takes only the chosen axis from the interpolated vector.
TweenPtr DOMoveX(Transform* t, float to, float d) { return MoveTween(t, Vector3(to, 0, 0), d, false, 0); }
TweenPtr DOMoveY(Transform* t, float to, float d) { return MoveTween(t, Vector3(0, to, 0), d, false, 1); }
TweenPtr DOMoveZ(Transform* t, float to, float d) { return MoveTween(t, Vector3(0, 0, to), d, false, 2); }
TweenPtr DOLocalMove(Transform* t, Vector3 to, float d) { return MoveTween(t, to, d, true, -1); }
TweenPtr DOLocalMoveX(Transform* t, float to, float d) { return MoveTween(t, Vector3(to, 0, 0), d, true, 0); }
TweenPtr DOLocalMoveY(Transform* t, float to, float d) { return MoveTween(t, Vector3(0, to, 0), d, true, 1); }
TweenPtr DOLocalMoveZ(Transform* t, float to, float d) { return MoveTween(t, Vector3(0, 0, to), d, true, 2); }

TweenPtr DORotate(Transform* t, Vector3 toEuler, float d, RotateMode mode) {
    return RotateTween(t, toEuler, d, mode, false);
}
TweenPtr DOLocalRotate(Transform* t, Vector3 toEuler, float d, RotateMode mode) {
    return RotateTween(t, toEuler, d, mode, true);
}

// Takes the shorter arc between the two rotations, unlike the Euler versions, so it cannot make a
// full turn.
TweenPtr DORotateQuaternion(Transform* t, engine::Quaternion to, float d) {
    Ref<Transform> r(t);
    // The identity rotation, w first; it stays the start if the getter finds the Ref empty.
    auto start = std::make_shared<engine::Quaternion>(1, 0, 0, 0);
    return To<float>(
               [r, start] {
                   if (r) *start = r->rotation();
                   return 0.0f;
               },
               [r, start, to](const float& f) {
                   // Blends from the stored start. Blending from the current rotation would
                   // compound the steps and bend the timing.
                   if (Transform* p = r.get()) p->SetRotation(glm::slerp(*start, to, f));
               },
               1.0f, d)
        ->SetTarget(t);
}

TweenPtr DOScale(Transform* t, Vector3 to, float d) {
    Ref<Transform> r(t);
    return To<Vector3>([r] { return r ? r->localScale() : Vector3(1); },
                       [r](const Vector3& v) {
                           if (Transform* p = r.get()) p->SetLocalScale(v);
                       },
                       to, d)
        ->SetTarget(t);
}
TweenPtr DOScale(Transform* t, float to, float d) { return DOScale(t, Vector3(to), d); }

TweenPtr DOColor(engine::Material* m, engine::Color to, float d) { return DOColor(m, to, "_Color", d); }

// The lambdas capture the property name by copy, so the caller's string need not outlive this
// call.
TweenPtr DOColor(engine::Material* m, engine::Color to, const std::string& prop, float d) {
    Ref<engine::Material> r(m);
    return To<engine::Color>([r, prop] { return r ? r->GetColor(prop) : engine::Color(); },
                             [r, prop](const engine::Color& c) {
                                 if (auto* p = r.get()) p->SetColor(prop, c);
                             },
                             to, d)
        ->SetTarget(m);
}

TweenPtr DOFade(engine::Material* m, float toAlpha, float d) {
    Ref<engine::Material> r(m);
    return To<float>([r] { return r ? r->color().a : 0.0f; },
                     [r](const float& a) {
                         if (auto* p = r.get()) {
                             // The colour is read again at each step and only its alpha replaced,
                             // so a tint changed while the fade runs is kept.
                             engine::Color c = p->color();
                             c.a = a;
                             p->SetColor(c);
                         }
                     },
                     toAlpha, d)
        ->SetTarget(m);
}

TweenPtr DOFloat(engine::Material* m, float to, const std::string& prop, float d) {
    Ref<engine::Material> r(m);
    return To<float>([r, prop] { return r ? r->GetFloat(prop) : 0.0f; },
                     [r, prop](const float& v) {
                         if (auto* p = r.get()) p->SetFloat(prop, v);
                     },
                     to, d)
        ->SetTarget(m);
}

TweenPtr DOIntensity(engine::Light* l, float to, float d) {
    Ref<engine::Light> r(l);
    // The zero only stands in for a missing light; otherwise the tween starts from the current
    // intensity.
    return To<float>([r] { return r ? r->intensity : 0.0f; },
                     [r](const float& v) {
                         if (auto* p = r.get()) p->intensity = v;
                     },
                     to, d)
        ->SetTarget(l);
}

// No Ref guards these callables, so they must check for themselves that whatever they capture
// still exists. The setter must not be empty, since calling an empty std::function throws.
TweenPtr DOFloat(std::function<float()> getter, std::function<void(float)> setter, float to, float d,
                 const engine::Object* target) {
    auto t = To<float>(std::move(getter), [s = std::move(setter)](const float& v) { s(v); }, to, d);
    // The target is optional here; without one the tween is not tied to an object.
    if (target) t->SetTarget(target);
    return t;
}

}  // namespace tween
