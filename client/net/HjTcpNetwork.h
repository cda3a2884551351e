// The threaded TCP client: an asynchronous connect, then one receive thread and one send
// thread over a blocking socket. Incoming packets carry a 16-bit length prefix; outgoing
// arrays are written as the caller built them.
#pragma once

#include "net/HjNetworkBase.h"
#include "net/HjSemaphore.h"

namespace client {

class HjTcpNetwork : public HjNetworkBase {
public:
    HjTcpNetwork(int maxBytesOnceSent, int maxReceiveBuffer);
    ~HjTcpNetwork() override;

    void Dispose() override;
    void DoConnect() override;
    void StartAllThread() override;
    void StopAllThread() override;
    void DoClose() override;
    bool DoReceive(StreamBuffer& receiveStreamBuffer, int& bufferCurLen, std::string& error) override;
    void SendMessage(Bytes msgObj) override;

protected:
    void WakeThreads() override { mSendSemaphore.ProduceResrouce(1); }

private:
    void ConnectThread();
    void ConnectFailed(const std::string& text);
    void SendLoop();

    std::thread mSendThread;
    std::thread m_connectThread;
    std::atomic<bool> mSendWork{false};
    HjSemaphore mSendSemaphore;
    MessageQueue mSendMsgQueue{10};
};

}  // namespace client
