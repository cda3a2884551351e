// The transport-independent part of the threaded TCP client: the connection status, the
// receive thread, the received-packet queue and the event list, and the main-thread pump.
// Threads only queue (packets, events, error lines) under their own locks; callers see
// them in UpdateNetwork, once per frame, on the main thread.
#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "datastruct/StreamBuffer.h"
#include "net/HjNetworkEvt.h"
#include "net/MessageQueue.h"

namespace client {

enum class SOCKSTAT { CLOSED = 0, CONNECTING = 1, CONNECTED = 2 };
inline constexpr std::pair<const char*, SOCKSTAT> kSOCKSTATNames[] = {
    {"CLOSED", SOCKSTAT::CLOSED},
    {"CONNECTING", SOCKSTAT::CONNECTING},
    {"CONNECTED", SOCKSTAT::CONNECTED},
};

// Shared ownership is optional (the Lua bridge holds clients in shared_ptr; callbacks then
// get the owning handle of their sender).
class HjNetworkBase : public std::enable_shared_from_this<HjNetworkBase> {
public:
    // Event results (see docs/net.md).
    static constexpr int RESULT_CONNECTED = 0;
    static constexpr int RESULT_SEND_FAILED = -1;
    static constexpr int RESULT_SEND_DISPOSED = -2;
    static constexpr int RESULT_RECEIVE_CLOSED = -3;
    static constexpr int RESULT_RECEIVE_FAILED = -4;
    static constexpr int RESULT_DISCONNECTED = -5;
    static constexpr const char* SERVER_CLOSED_TEXT =
        "receive from server 0 bytes,closed it\nObject name: 'DisposeEX'.";

    // Received packets wait for UpdateNetwork in a queue of at most maxQueuedBytes (each
    // packet counts its length plus PACKET_OVERHEAD); a peer that sends more than that
    // before the main thread takes it ends the connection with -4 and one error line. One
    // UpdateNetwork hands at most maxPacketsPerUpdate packets to ReceivePkgHandle, the rest
    // wait for the next frame. Deployment settings "tcpMaxQueuedBytes" and
    // "tcpMaxPacketsPerUpdate" (0: no bound).
    static inline std::atomic<int64_t> maxQueuedBytes{8 << 20};
    static inline std::atomic<int> maxPacketsPerUpdate{1000};
    static constexpr int PACKET_OVERHEAD = 64;

    HjNetworkBase(int maxBytesOnceSent, int maxReceiveBuffer);
    virtual ~HjNetworkBase();
    HjNetworkBase(const HjNetworkBase&) = delete;
    HjNetworkBase& operator=(const HjNetworkBase&) = delete;

    // The handlers, SendMessage (a Lua string) and Dispose (which lets the handlers go) are
    // bound beside.
    template <class M>
    static void Describe(M& m) {
        m.Enum("SOCKSTAT", kSOCKSTATNames)
            .Method("SetHostPort", &HjNetworkBase::SetHostPort)
            .Method("Connect", &HjNetworkBase::Connect)
            .Method("UpdateNetwork", &HjNetworkBase::UpdateNetwork)
            .Method("IsConnect", &HjNetworkBase::IsConnect)
            .Method("Close", &HjNetworkBase::Close)
            .Property("status", [](HjNetworkBase& n) { return int(n.status()); });
    }

    // Set by the caller; run on the main thread only.
    HjNetworkCallback OnConnect;
    HjNetworkCallback OnClosed;
    std::function<void(const Bytes& packet)> ReceivePkgHandle;  // must not keep the array

    void SetHostPort(const std::string& ip, int port);
    // Close(), then DoConnect().
    void Connect();
    bool IsConnect() const { return status() == SOCKSTAT::CONNECTED; }
    SOCKSTAT status() const { return SOCKSTAT(mStatus.load()); }
    asio::ip::tcp::socket* ClientSocket() const { return mClientSocket.get(); }
    // What the receive queue holds now, and the most it has held, as counted against
    // maxQueuedBytes.
    int64_t queuedBytes() const { return m_queuedBytes.load(); }
    int64_t peakQueuedBytes() const { return m_peakQueuedBytes.load(); }

    // Queue an event for OnConnect / OnClosed (any thread).
    void ReportSocketConnected(int result, std::string msg);
    void ReportSocketClosed(int result, std::string msg);

    virtual void Dispose();
    virtual void DoConnect() {}
    virtual void OnConnected();
    virtual void StartAllThread();
    virtual void StopAllThread();
    virtual void DoClose();
    // With a socket: status CLOSED, DoClose, and (-5, "Disconnected!") for OnClosed, or
    // (-4, the error text) when closing failed.
    virtual void Close();
    // Cuts whole packets from the buffer's first bufferCurLen bytes into the receive queue and
    // keeps the rest at the start. False (with the reason) on a length field that can never
    // be satisfied; the connection then ends with -4.
    virtual bool DoReceive(StreamBuffer& receiveStreamBuffer, int& bufferCurLen, std::string& error);
    // Main-thread pump: UpdatePacket, then UpdateEvt.
    virtual void UpdateNetwork();
    // Queues msgObj for sending; the client owns the array from then on (base: dropped).
    virtual void SendMessage(Bytes msgObj);

protected:
    void UpdatePacket();
    void UpdateEvt();
    void QueueEvent(HjNetworkEvt::Handle handle, int result, std::string msg);
    void QueueLog(std::string line);
    void ReceiveLoop();
    // Queues a received packet unless the queue would pass maxQueuedBytes (false then).
    bool QueuePacket(Bytes packet);
    // A thread of the connection failed: the first failure is reported (unless the
    // connection is being closed on purpose), the socket is shut down so the other thread
    // ends too.
    void FailConnection(int result, const std::string& text);
    virtual void WakeThreads() {}

    std::vector<HjNetworkEvt> mNetworkEvtList;
    std::vector<std::string> m_logLines;
    std::mutex mNetworkEvtLock;
    int mMaxBytesOnceSent;
    int mMaxReceiveBuffer;
    std::unique_ptr<asio::io_context> m_io;
    std::unique_ptr<asio::ip::tcp::socket> mClientSocket;
    std::string mIp;
    int mPort = 0;
    std::atomic<int> mStatus{int(SOCKSTAT::CLOSED)};
    std::thread mReceiveThread;
    std::atomic<bool> mReceiveWork{false};
    std::vector<Bytes> mTempMsgList;
    MessageQueue mReceiveMsgQueue{10};
    std::atomic<int64_t> m_queuedBytes{0};
    std::atomic<int64_t> m_peakQueuedBytes{0};
    std::atomic<bool> m_ended{false};    // a thread of this connection failed
    std::atomic<bool> m_closing{false};  // Close is under way: threads end quietly
    bool m_disposed = false;
};

}  // namespace client
