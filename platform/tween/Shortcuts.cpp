/*
 * Builds tweens by two routes. Transform and light shortcuts hand a channel and an end value to
 * AddChannel, and the tween's record then reads and writes the object itself. Material shortcuts
 * and the free-form DOFloat go through To with a getter and a setter. On both routes the caller
 * gets a handle for further settings.
 */
#include "tween/Shortcuts.h"

namespace tween {

using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {

// Axis -1 moves all three components; 0, 1 or 2 picks x, y or z. The mode matters only to the
// Euler channels.
TweenPtr Channel3(Channel c, Transform* t, Vector3 to, float d, int axis = -1,
                  RotateMode mode = RotateMode::Fast) {
    return AddChannel(c, t, engine::Vector4(to, 0), d, axis, mode);
}

}  // namespace

TweenPtr DOMove(Transform* t, Vector3 to, float d) {
    return Channel3(Channel::Position, t, to, d);
}
// The zeros for y and z are placeholders: each step copies only x into the current position. From
// (1, 2, 3) to x = 5, a linear tween halfway writes x = 3 and keeps y and z as they are then, so
// tweens on different axes can run together.
TweenPtr DOMoveX(Transform* t, float to, float d) {
    return Channel3(Channel::Position, t, Vector3(to, 0, 0), d, 0);
}
TweenPtr DOMoveY(Transform* t, float to, float d) {
    return Channel3(Channel::Position, t, Vector3(0, to, 0), d, 1);
}
TweenPtr DOMoveZ(Transform* t, float to, float d) {
    return Channel3(Channel::Position, t, Vector3(0, 0, to), d, 2);
}
TweenPtr DOLocalMove(Transform* t, Vector3 to, float d) {
    return Channel3(Channel::LocalPosition, t, to, d);
}
TweenPtr DOLocalMoveX(Transform* t, float to, float d) {
    return Channel3(Channel::LocalPosition, t, Vector3(to, 0, 0), d, 0);
}
TweenPtr DOLocalMoveY(Transform* t, float to, float d) {
    return Channel3(Channel::LocalPosition, t, Vector3(0, to, 0), d, 1);
}
TweenPtr DOLocalMoveZ(Transform* t, float to, float d) {
    return Channel3(Channel::LocalPosition, t, Vector3(0, 0, to), d, 2);
}

// The end angles are worked out when the tween starts. In Fast mode, going from 350 to 10 turns by
// +20 and ends at 370; the axis-add modes add toEuler to the start angles.
TweenPtr DORotate(Transform* t, Vector3 toEuler, float d, RotateMode mode) {
    return Channel3(Channel::Euler, t, toEuler, d, -1, mode);
}
TweenPtr DOLocalRotate(Transform* t, Vector3 toEuler, float d, RotateMode mode) {
    return Channel3(Channel::LocalEuler, t, toEuler, d, -1, mode);
}

TweenPtr DORotateQuaternion(Transform* t, engine::Quaternion to, float d) {
    // The w part goes first because AddChannel passes the four numbers in this order to the
    // Quaternion constructor, which takes w first.
    return AddChannel(Channel::Rotation, t, engine::Vector4(to.w, to.x, to.y, to.z), d);
}

TweenPtr DOScale(Transform* t, Vector3 to, float d) {
    return Channel3(Channel::LocalScale, t, to, d);
}
TweenPtr DOScale(Transform* t, float to, float d) {
    return DOScale(t, Vector3(to), d);
}

TweenPtr DOColor(engine::Material* m, engine::Color to, float d) {
    return DOColor(m, to, "_Color", d);
}

TweenPtr DOColor(engine::Material* m, engine::Color to, const std::string& prop, float d) {
    // The callbacks hold a Ref and test it on each use, since the material may be destroyed while
    // the tween still exists. SetTarget below lets Kill and TweensOf find the tween by its
    // material.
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
                             // Reads the colour again at each write, so changes made elsewhere to
                             // red, green and blue survive the fade.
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

// A light has one value to tween, so only the first component is read.
TweenPtr DOIntensity(engine::Light* l, float to, float d) {
    return AddChannel(Channel::Intensity, l, engine::Vector4(to, 0, 0, 0), d);
}

TweenPtr DOFloat(std::function<float()> getter, std::function<void(float)> setter, float to, float d,
                 const engine::Object* target) {
    auto t = To<float>(
        std::move(getter), [s = std::move(setter)](const float& v) { s(v); }, to, d);
    // Without a target the tween is not ended by any object's destruction, so whatever the getter
    // and setter capture must outlive it or the caller must kill it.
    if (target) t->SetTarget(target);
    return t;
}

}  // namespace tween
