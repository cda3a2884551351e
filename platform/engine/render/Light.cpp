/*
 * Reports lights that are destroyed, enabled or disabled to the RenderRegistry, and finds the
 * scene's main light by walking the game objects.
 */
#include "engine/render/Light.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

Light::~Light() {
    RenderRegistry::Changed();
}

void Light::OnActiveEnabled(bool on, bool objectDeactivated) {
    RenderRegistry::Changed();
    Behaviour::OnActiveEnabled(on, objectDeactivated);
}

Light* Light::main() {
    // Stays null, and is returned so, when no visited object carries an enabled light.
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
