/*
 * Picks the main light by walking the game objects until one carries an enabled Light; the result
 * stays null otherwise.
 */
#include "engine/render/Light.h"

#include "engine/core/Scene.h"

namespace engine {

Light* Light::main() {
    Light* found = nullptr;
    ForEachGameObject(
        [&](GameObject* go) {
            for (Light* l : go->GetComponents<Light>())
                if (l->enabled()) {
                    found = l;
                    return false;
                }
            return true;
        },
        false);
    return found;
}

}  // namespace engine
