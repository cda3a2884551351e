// The per-frame update of animators and legacy animations (after Update, before tweens).
#pragma once

namespace engine {

class Animator;
class Animation;

namespace anim_system {
void Add(Animator* a);
void Remove(Animator* a);
void Add(Animation* a);
void Remove(Animation* a);
// Updates every enabled animator and animation by the frame's game time.
void UpdateAll(float seconds);
}  // namespace anim_system

}  // namespace engine
