/*
 * Runs one client session as a chain of callbacks. Start opens the connection, the connect
 * callback begins the handshake, the handshake answer logs in, and the login answer asks for the
 * ranking. The steps after Start run out of UpdateEvent, so the chain moves on only while Update
 * keeps being called.
 */
#include "net/GameServerExample.h"

#include "engine/core/Debug.h"

namespace client {
namespace {
std::string Text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}
}  // namespace

void GameServerExample::Start() {
    m_client = std::make_unique<GameServerClient>();
    m_client->NetWorkStateChangedEvent.Add([this](NetWorkState s) {
        if (s == NetWorkState::CONNECTED) m_connected = true;
        engine::Debug::Log(std::string("status: ") + NetWorkStateName(s));
    });
    m_client->Init(host, port, [this] { OnConnected(); });
}

void GameServerExample::Update() {
    if (m_client) m_client->UpdateEvent();
}

void GameServerExample::OnConnected() {
    m_client->Connect([this](const Bytes& data) { OnHandshake(data); });
}

void GameServerExample::OnHandshake(const Bytes& data) {
    engine::Debug::Log("Connect response: " + Text(data));
    // The push handlers are registered before the login request goes out, so a push that follows
    // the login finds them in place.
    for (const char* route : {"onNewUser", "onMembers", "onRankingList", "onRecordRanking"}) {
        std::string name = route;
        m_client->On(name, [name](const Bytes& msg) { engine::Debug::Log(name + " message: " + Text(msg)); });
    }
    m_client->Request("BindService.Login", R"({"nickname": "test001"})",
                      [this](const Bytes& data) { OnLogin(data); });
}

void GameServerExample::OnLogin(const Bytes& data) {
    engine::Debug::Log("BindService.Login response: " + Text(data));
    m_client->Notify("RankingService.QueryRanking", R"({"stageid": "stage_1"})");
}

void GameServerExample::OnDestroy() {
    if (m_client) m_client->Dispose();
}

}  // namespace client
