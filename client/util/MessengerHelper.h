// Clears the message broadcaster's non-permanent listeners after every scene load. The
// broadcaster creates its one scene object "MessengerHelper" (kept across scene loads)
// when it is first used.
#pragma once

#include "engine/core/MonoBehaviour.h"

namespace client {

class MessengerHelper : public engine::MonoBehaviour {
public:
    MessengerHelper() = default;
    MessengerHelper(const MessengerHelper&) = delete;

    // Creates the scene object "MessengerHelper" with this component.
    static engine::GameObject* Create();
    // Makes the broadcaster create the helper on first use.
    static void Install();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int m_sceneLoaded = 0;
};

}  // namespace client
