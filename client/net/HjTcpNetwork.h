// The threaded TCP client: an asynchronous connect, then one receive thread and one send
// thread over a blocking socket. Incoming packets carry a 16-bit length prefix; outgoing
// arrays are written as the caller built them.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "net/HjNetworkBase.h"
#include "net/HjSemaphore.h"

namespace client {

class HjTcpNetwork : public HjNetworkBase {
public:
    HjTcpNetwork(int maxBytesOnceSent, int maxReceiveBuffer);

    template <class M>
    static void Describe(M& m) {
        m.Constructor([](int maxBytesOnceSent, int maxReceiveBuffer) {
            return std::make_shared<HjTcpNetwork>(maxBytesOnceSent, maxReceiveBuffer);
        });
    }
    ~HjTcpNetwork() override;

    void Dispose() override;
    void DoConnect() override;
    void StartAllThread() override;
    void StopAllThread() override;
    void DoClose() override;
    bool DoReceive(StreamBuffer& receiveStreamBuffer, int& bufferCurLen, std::string& error) override;
    void SendMessage(Bytes msgObj) override;

    // The blocking name lookup a connect runs on a detached thread of its own, so that Close
    // never waits for it (a resolver can take many seconds). Gives the IPv4 endpoint of
    // host:port, or none with the reason in `error`. Replaceable to study a hanging lookup.
    using NameLookup = std::function<std::optional<asio::ip::tcp::endpoint>(const std::string& host, int port,
                                                                            std::string& error)>;
    static void SetNameLookup(NameLookup lookup);  // none: the system resolver

protected:
    void WakeThreads() override { mSendSemaphore.ProduceResrouce(1); }

private:
    void ConnectThread();
    void ConnectFailed(const std::string& text);
    void SendLoop();

    std::thread mSendThread;
    std::thread m_connectThread;
    struct Lookup;
    std::shared_ptr<Lookup> m_lookup;  // the lookup of the connect under way
    std::atomic<bool> mSendWork{false};
    HjSemaphore mSendSemaphore;
    MessageQueue mSendMsgQueue{10};
};

}  // namespace client
