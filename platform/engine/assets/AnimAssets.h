// Animation and particle content: the decoders of clips (".anim"), animator controllers
// (".controller") and particle systems (".particles"), and the template fields of the
// Animator, Animation and ParticleSystem components.
#pragma once

namespace engine {
void RegisterAnimAssetDecoders();
void RegisterAnimComponents();
}  // namespace engine
