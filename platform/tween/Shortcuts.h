// Tween shortcuts for transforms, materials, lights and any colour-carrying object.
#pragma once

#include <concepts>

#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "tween/Tween.h"

namespace tween {

// The start value is read when the tween first advances after its delay, not in this call, so the
// handle can still be given a delay or SetRelative, which makes the end value an offset. A
// negative duration counts as 0.
TweenPtr DOMove(engine::Transform* t, engine::Vector3 to, float duration);
TweenPtr DOMoveX(engine::Transform* t, float to, float duration);
TweenPtr DOMoveY(engine::Transform* t, float to, float duration);
TweenPtr DOMoveZ(engine::Transform* t, float to, float duration);
// Measured in the parent's space; for a transform without a parent this equals DOMove.
TweenPtr DOLocalMove(engine::Transform* t, engine::Vector3 to, float duration);
TweenPtr DOLocalMoveX(engine::Transform* t, float to, float duration);
TweenPtr DOLocalMoveY(engine::Transform* t, float to, float duration);
TweenPtr DOLocalMoveZ(engine::Transform* t, float to, float duration);
// Euler angles in degrees. Fast: each axis the short way, never more than a full turn.
TweenPtr DORotate(engine::Transform* t, engine::Vector3 toEuler, float duration,
                  RotateMode mode = RotateMode::Fast);
TweenPtr DOLocalRotate(engine::Transform* t, engine::Vector3 toEuler, float duration,
                       RotateMode mode = RotateMode::Fast);
// Blends between two orientations instead of three angles, so it cannot make whole turns; use
// DORotate with an axis-add mode for those.
TweenPtr DORotateQuaternion(engine::Transform* t, engine::Quaternion to, float duration);
TweenPtr DOScale(engine::Transform* t, engine::Vector3 to, float duration);
TweenPtr DOScale(engine::Transform* t, float to, float duration);

TweenPtr DOColor(engine::Material* m, engine::Color to, float duration);
TweenPtr DOColor(engine::Material* m, engine::Color to, const std::string& property, float duration);
TweenPtr DOFade(engine::Material* m, float toAlpha, float duration);
TweenPtr DOFloat(engine::Material* m, float to, const std::string& property, float duration);
TweenPtr DOIntensity(engine::Light* l, float to, float duration);

// Any float through a getter and a setter, optionally bound to a target object.
TweenPtr DOFloat(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
                 const engine::Object* target = nullptr);

// Objects with color() and SetColor(Color), such as UI graphics.
template <class T>
concept Colored = std::derived_from<T, engine::Object> && requires(T* t, engine::Color c) {
    { t->color() } -> std::convertible_to<engine::Color>;
    // Only has to compile; its return type is free.
    t->SetColor(c);
};

// A Material pointer fits this template too, but the plain overload above wins for it. The alpha
// is tweened along with the rest, so a DOFade running on the same target would compete for it.
template <Colored T>
TweenPtr DOColor(T* target, engine::Color to, float duration) {
    engine::Ref<T> r(target);
    // The explicit Color gives both branches one type, as color() need only return something
    // convertible.
    return To<engine::Color>([r] { return r ? engine::Color(r->color()) : engine::Color(); },
                             [r](const engine::Color& c) {
                                 if (T* p = r.get()) p->SetColor(c);
                             },
                             to, duration)
        ->SetTarget(target);
}

// Changes alpha alone: fading (1, 0.5, 0, 1) to 0 with a linear ease gives (1, 0.5, 0, 0.5)
// halfway.
template <Colored T>
TweenPtr DOFade(T* target, float toAlpha, float duration) {
    engine::Ref<T> r(target);
    return To<float>([r] { return r ? engine::Color(r->color()).a : 0.0f; },
                     [r](const float& a) {
                         // Resolved once per write, so a target that is gone is skipped.
                         if (T* p = r.get()) {
                             engine::Color c = p->color();
                             c.a = a;
                             p->SetColor(c);
                         }
                     },
                     toAlpha, duration)
        ->SetTarget(target);
}

}  // namespace tween
