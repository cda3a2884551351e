// Example component for a local development server: connects, shakes hands, listens to the
// ranking pushes, logs in and asks for the ranking. It pumps its own client every frame.
#pragma once

#include <memory>
#include <string>

#include "engine/core/MonoBehaviour.h"
#include "net/GameServerClient.h"

namespace client {

class GameServerExample : public engine::MonoBehaviour {
public:
    std::string host = "127.0.0.1";
    int port = 34590;

    GameServerClient* gameServerClient() const { return m_client.get(); }
    bool connected() const { return m_connected; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnConnected();
    void OnHandshake(const Bytes& data);
    void OnLogin(const Bytes& data);

    std::unique_ptr<GameServerClient> m_client;
    bool m_connected = false;
};

}  // namespace client
