/*
 * Runs the receiving side of a threaded TCP client and hands its results to the main thread.
 * ReceiveLoop reads into one buffer, DoReceive cuts packets from it, and UpdateNetwork passes
 * queued packets and then events to the handlers. Opening the socket and sending are left to
 * subclasses. Packets wait in mReceiveMsgQueue under a byte budget, events and log lines in lists
 * under mNetworkEvtLock. Connect closes the previous connection first, and closing joins the
 * thread before the socket is freed.
 */
#include "net/HjNetworkBase.h"

#include <cstring>

#include "datastruct/StreamBufferPool.h"
#include "framework/Logger.h"
#include "net/TcpPacketCutter.h"

namespace client {

HjNetworkBase::HjNetworkBase(int maxBytesOnceSent, int maxReceiveBuffer)
    : mMaxBytesOnceSent(maxBytesOnceSent), mMaxReceiveBuffer(maxReceiveBuffer) {
    mTempMsgList.reserve(10);
}

HjNetworkBase::~HjNetworkBase() {
    // A subclass closes in its own destructor; this only makes sure no thread outlives us.
    if (mClientSocket) {
        try {
            // Named explicitly because a subclass's override can no longer run at this point. The
            // catch keeps an exception from leaving the destructor, which would end the program.
            HjNetworkBase::DoClose();
        } catch (...) {
        }
    }
}

void HjNetworkBase::SetHostPort(const std::string& ip, int port) {
    mIp = ip;
    mPort = port;
}

void HjNetworkBase::Connect() {
    if (m_disposed) {
        framework::Logger::LogError("HjTcpNetwork.Connect: the client has been disposed; create a new one");
        return;
    }
    // Joins the old receive thread and empties the packet queue, so packets of the previous
    // connection cannot reach the handler as if they came from the new one.
    Close();
    DoConnect();
}

void HjNetworkBase::QueueEvent(HjNetworkEvt::Handle handle, int result, std::string msg) {
    std::lock_guard lock(mNetworkEvtLock);
    mNetworkEvtList.push_back(HjNetworkEvt{this, result, std::move(msg), handle});
}

void HjNetworkBase::QueueLog(std::string line) {
    std::lock_guard lock(mNetworkEvtLock);
    m_logLines.push_back(std::move(line));
}

void HjNetworkBase::ReportSocketConnected(int result, std::string msg) {
    QueueEvent(HjNetworkEvt::Handle::OnConnect, result, std::move(msg));
}

void HjNetworkBase::ReportSocketClosed(int result, std::string msg) {
    QueueEvent(HjNetworkEvt::Handle::OnClosed, result, std::move(msg));
}

void HjNetworkBase::OnConnected() {
    mStatus = int(SOCKSTAT::CONNECTED);  // first, so that the threads see a live connection
    StartAllThread();
    ReportSocketConnected(RESULT_CONNECTED, "Connect successfully");
}

void HjNetworkBase::StartAllThread() {
    if (!mClientSocket) return;  // nothing to receive from
    // A thread that has ended but was not joined still counts as joinable, and assigning over it
    // would terminate the program. StopAllThread has to run before a new start.
    if (!mReceiveThread.joinable()) {
        mReceiveWork = true;
        mReceiveThread = std::thread([this] { ReceiveLoop(); });
    }
}

void HjNetworkBase::StopAllThread() {
    mReceiveWork = false;
    // The thread may be blocked in receive, so DoClose shuts the socket down before it calls this.
    if (mReceiveThread.joinable()) mReceiveThread.join();
    mReceiveMsgQueue.Clear();  // after the thread ended: nothing of this connection stays behind
    m_queuedBytes = 0;
}

bool HjNetworkBase::QueuePacket(Bytes packet) {
    // The overhead makes even empty packets count. With the default limit of 8388608, a 36-byte
    // packet costs 100, so 83886 of them fit (8388600) and the next one is refused.
    const int64_t cost = int64_t(packet.size()) + PACKET_OVERHEAD;
    const int64_t limit = maxQueuedBytes.load();
    int64_t now = m_queuedBytes.load();
    if (limit > 0 && now + cost > limit) {
        StreamBufferPool::RecycleBuffer(std::move(packet));
        return false;
    }
    // Counted before the packet is queued; otherwise UpdatePacket could take it out and subtract
    // its cost first, leaving the total below zero for a moment.
    now = m_queuedBytes.fetch_add(cost) + cost;
    // A failed exchange reloads peak, so the loop ends when now is stored or a peak at least as
    // high is found.
    for (int64_t peak = m_peakQueuedBytes.load();
         now > peak && !m_peakQueuedBytes.compare_exchange_weak(peak, now);) {
    }
    mReceiveMsgQueue.Add(std::move(packet));
    return true;
}

void HjNetworkBase::DoClose() {
    // Set before the shutdown, so that FailConnection does not report the receive error which the
    // shutdown itself causes.
    m_closing = true;
    mReceiveWork = false;
    std::error_code ec;
    if (mClientSocket)
        mClientSocket->shutdown(asio::ip::tcp::socket::shutdown_both, ec);  // wakes blocked threads
    StopAllThread();
    if (mClientSocket) {
        mClientSocket->close(ec);
        if (mClientSocket->is_open()) throw std::runtime_error("Should close socket first!");
    }
    // The socket refers to the io_context and has to be destroyed before it.
    mClientSocket.reset();
    m_io.reset();
}

void HjNetworkBase::Close() {
    // Without a socket no event is queued, so closing twice gives one "Disconnected!".
    if (!mClientSocket) return;
    mStatus = int(SOCKSTAT::CLOSED);
    try {
        DoClose();
        ReportSocketClosed(RESULT_DISCONNECTED, "Disconnected!");
    } catch (const std::exception& e) {
        ReportSocketClosed(RESULT_RECEIVE_FAILED, e.what());
    }
}

void HjNetworkBase::Dispose() {
    m_disposed = true;
    Close();
    mReceiveMsgQueue.Dispose();
}

void HjNetworkBase::SendMessage(Bytes msgObj) {
    StreamBufferPool::RecycleBuffer(std::move(msgObj));
}

bool HjNetworkBase::DoReceive(StreamBuffer&, int&, std::string&) {
    return true;
}

void HjNetworkBase::FailConnection(int result, const std::string& text) {
    int connected = int(SOCKSTAT::CONNECTED);
    // Only CONNECTED becomes CLOSED; another status, such as CONNECTING, is left as it is.
    mStatus.compare_exchange_strong(connected, int(SOCKSTAT::CLOSED));
    // The exchange is atomic, so when two threads fail together just one gets past it and reports.
    // A deliberate close is tested first and leaves m_ended unchanged.
    if (m_closing || m_ended.exchange(true)) return;
    if (result != RESULT_RECEIVE_CLOSED) QueueLog(text);  // before the event, as in ConnectFailed
    ReportSocketClosed(result, text);
    std::error_code ec;
    if (mClientSocket) mClientSocket->shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    WakeThreads();
}

void HjNetworkBase::ReceiveLoop() {
    int result = 0;
    std::string text;
    std::unique_ptr<StreamBuffer> buffer;
    try {
        buffer = StreamBufferPool::GetStream(mMaxReceiveBuffer, false, true);
        auto storage = buffer->GetBuffer();
        int filled = 0;
        while (mReceiveWork) {
            std::error_code ec;
            // Appends behind the bytes left from the last round. With 100 held and 50 arriving,
            // filled is 150; if DoReceive cuts a packet of 120, it moves the other 30 to the start
            // and sets filled to 30.
            size_t n = mClientSocket->receive(
                asio::buffer(storage.data() + filled, storage.size() - size_t(filled)), 0, ec);
            // Tested before ec, because a shutdown by DoClose can look the same as the server
            // closing the connection.
            if (!mReceiveWork) break;  // closing on purpose
            if (ec == asio::error::eof || (!ec && n == 0)) {
                result = RESULT_RECEIVE_CLOSED;
                text = SERVER_CLOSED_TEXT;
                break;
            }
            if (ec) {
                result = ec == asio::error::bad_descriptor ? RESULT_RECEIVE_CLOSED : RESULT_RECEIVE_FAILED;
                text = ec.message();
                break;
            }
            filled += int(n);
            std::string error;
            if (!DoReceive(*buffer, filled, error)) {
                result = RESULT_RECEIVE_FAILED;
                text = error;
                break;
            }
            // Still full after the cutting means an unfinished packet has no room to grow. Another
            // receive into zero bytes of space could pass for a closed connection, so it ends here
            // with its own text.
            if (filled == buffer->size()) {
                result = RESULT_RECEIVE_FAILED;
                text = "Receive from sever no enough buff size:" + std::to_string(filled);
                break;
            }
        }
    } catch (const std::exception& e) {
        result = RESULT_RECEIVE_FAILED;
        text = e.what();
    }
    if (buffer) StreamBufferPool::RecycleStream(std::move(buffer));
    if (result != 0) FailConnection(result, text);
    int connected = int(SOCKSTAT::CONNECTED);
    mStatus.compare_exchange_strong(connected, int(SOCKSTAT::CLOSED));
}

void HjNetworkBase::UpdateNetwork() {
    UpdatePacket();
    UpdateEvt();
}

void HjNetworkBase::UpdatePacket() {
    const int most = maxPacketsPerUpdate.load();
    mReceiveMsgQueue.MoveTo(mTempMsgList, most > 0 ? size_t(most) : SIZE_MAX);
    int64_t taken = 0;
    // Has to match the cost added in QueuePacket, and is summed up before the buffers are moved
    // away below. The budget is released before the handlers run, so the receive thread can go on
    // queueing meanwhile.
    for (auto& pkt : mTempMsgList) taken += int64_t(pkt.size()) + PACKET_OVERHEAD;
    m_queuedBytes -= taken;
    try {
        for (auto& pkt : mTempMsgList)
            if (ReceivePkgHandle) ReceivePkgHandle(pkt);
    } catch (const std::exception& e) {
        framework::Logger::LogError(std::string("Got the fucking exception :") + e.what());
    } catch (...) {
        framework::Logger::LogError("Got the fucking exception :unknown exception");
    }
    // Reached after an exception too: packets the handler did not get are dropped, but their
    // buffers still return to the pool. This reuse is why a handler must not keep the array.
    for (auto& pkt : mTempMsgList) StreamBufferPool::RecycleBuffer(std::move(pkt));
    mTempMsgList.clear();
}

void HjNetworkBase::UpdateEvt() {
    std::vector<HjNetworkEvt> batch;
    std::vector<std::string> lines;
    {
        // Hand-over only: handlers run without the lock, so they may Close or reconnect.
        std::lock_guard lock(mNetworkEvtLock);
        batch.swap(mNetworkEvtList);
        lines.swap(m_logLines);
    }
    for (auto& l : lines) framework::Logger::LogError(l);
    // The batch has already left the shared list, so an exception drops its remaining events,
    // while those queued in the meantime wait for the next call.
    try {
        for (auto& e : batch) {
            HjNetworkCallback& h = e.evtHandle == HjNetworkEvt::Handle::OnConnect ? OnConnect : OnClosed;
            if (h) {
                HjNetworkCallback run = h;  // the handler may replace itself
                run(e.sender, e.result, e.msg);
            }
        }
    } catch (const std::exception& e) {
        framework::Logger::LogError(std::string("Got the fucking exception :") + e.what());
    } catch (...) {
        framework::Logger::LogError("Got the fucking exception :unknown exception");
    }
}

}  // namespace client
