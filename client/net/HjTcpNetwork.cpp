/*
 * Keeps connecting and sending off the caller's thread. DoConnect starts a connect thread, which
 * uses a numeric address directly or has a detached thread look the name up, then connects and
 * ends in OnConnected or ConnectFailed. SendMessage queues an array and adds a semaphore unit that
 * wakes the send thread; in the other direction DoReceive cuts the received bytes into packets for
 * QueuePacket. m_closing silences the connect thread and mSendWork the send thread, and each is
 * set before its thread is joined.
 */
#include "net/HjTcpNetwork.h"

#include <asio/write.hpp>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "datastruct/StreamBufferPool.h"
#include "framework/Logger.h"
#include "net/TcpPacketCutter.h"

namespace client {

// Shared by the connect thread and the detached lookup thread; whichever ends last frees it.
struct HjTcpNetwork::Lookup {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool cancelled = false;
    std::optional<asio::ip::tcp::endpoint> endpoint;
    std::string error;
};

namespace {
std::optional<asio::ip::tcp::endpoint> SystemLookup(const std::string& host, int port, std::string& error) {
    asio::io_context io;
    asio::ip::tcp::resolver resolver(io);
    std::error_code ec;
    auto results = resolver.resolve(asio::ip::tcp::v4(), host, std::to_string(port), ec);
    if (ec || results.empty()) {
        error = ec ? ec.message() : "Host not found: " + host;
        return std::nullopt;
    }
    return *results.begin();
}

std::mutex g_lookupMutex;
HjTcpNetwork::NameLookup g_lookup;
}  // namespace

// Locked because a connect thread may be copying the function at the same moment. A connect that
// already has its copy keeps it; an empty function brings SystemLookup back.
void HjTcpNetwork::SetNameLookup(NameLookup lookup) {
    std::lock_guard lock(g_lookupMutex);
    g_lookup = std::move(lookup);
}

HjTcpNetwork::HjTcpNetwork(int maxBytesOnceSent, int maxReceiveBuffer)
    : HjNetworkBase(maxBytesOnceSent, maxReceiveBuffer) {}

// Disposes here, while this class's members and overrides still exist; a virtual call made from
// the base destructor would no longer reach them.
HjTcpNetwork::~HjTcpNetwork() {
    Dispose();
}

void HjTcpNetwork::Dispose() {
    m_disposed = true;
    mSendMsgQueue.Dispose();
    HjNetworkBase::Dispose();
}

void HjTcpNetwork::DoConnect() {
    if (mClientSocket || m_connectThread.joinable()) {  // Connect closes first; a direct call must too
        framework::Logger::LogError("HjTcpNetwork.DoConnect: close the current connection first");
        return;
    }
    // Both flags may still be set from the previous connection; with m_closing left true, the
    // connect handler would return without reporting anything.
    m_ended = false;
    m_closing = false;
    m_io = std::make_unique<asio::io_context>();
    mClientSocket = std::make_unique<asio::ip::tcp::socket>(*m_io);
    mStatus = int(SOCKSTAT::CONNECTING);
    m_lookup = std::make_shared<Lookup>();
    m_connectThread = std::thread([this] { ConnectThread(); });
}

void HjTcpNetwork::ConnectFailed(const std::string& text) {
    int connecting = int(SOCKSTAT::CONNECTING);
    // Only CONNECTING turns into CLOSED; a status set by another thread in the meantime stays.
    mStatus.compare_exchange_strong(connecting, int(SOCKSTAT::CLOSED));
    if (m_closing) return;
    // The line first: a frame that hands over the event has its line too.
    QueueLog("HjTcpNetwork connect to " + mIp + ":" + std::to_string(mPort) + " failed: " + text);
    ReportSocketConnected(RESULT_SEND_FAILED, text);
}

void HjTcpNetwork::ConnectThread() {
    try {
        std::error_code ec;
        asio::ip::tcp::endpoint endpoint;
        // Checked before the cast to uint16_t, which would wrap: 70000 would become port 4464.
        if (mPort < 0 || mPort > 65535) {
            ConnectFailed("Invalid port " + std::to_string(mPort));
            return;
        }
        auto address = asio::ip::make_address_v4(mIp, ec);
        if (!ec) {
            endpoint = asio::ip::tcp::endpoint(address, uint16_t(mPort));
        } else {
            // The lookup thread owns copies of what it needs and never touches this client.
            NameLookup lookup;
            {
                std::lock_guard lock(g_lookupMutex);
                lookup = g_lookup ? g_lookup : NameLookup(&SystemLookup);
            }
            std::shared_ptr<Lookup> state = m_lookup;
            std::thread([state, lookup = std::move(lookup), host = mIp, port = mPort] {
                std::string error;
                auto found = lookup(host, port, error);
                std::lock_guard lock(state->mutex);
                state->endpoint = found;
                state->error = std::move(error);
                state->done = true;
                state->cv.notify_all();
            }).detach();
            std::unique_lock lock(state->mutex);
            // The predicate also catches a result or a cancel that came before the wait began,
            // whose notify would otherwise be missed.
            state->cv.wait(lock, [&] { return state->done || state->cancelled; });
            if (state->cancelled) return;  // closed meanwhile: the lookup ends on its own
            if (!state->endpoint) {
                std::string error = state->error.empty() ? "Host not found: " + mIp : state->error;
                lock.unlock();
                ConnectFailed(error);
                return;
            }
            endpoint = *state->endpoint;
        }
        // This only starts the connect; the handler runs on this same thread, inside run() below.
        // If DoClose stops the context before run() is reached, run() returns at once.
        mClientSocket->async_connect(endpoint, [this](const std::error_code& e) {
            if (e == asio::error::operation_aborted || m_closing) return;
            if (e) {
                ConnectFailed(e.message());
                return;
            }
            std::error_code ignored;
            mClientSocket->set_option(asio::ip::tcp::no_delay(true), ignored);
            OnConnected();
        });
        m_io->run();
    } catch (const std::exception& e) {
        // An exception leaving a thread function would end the process, so it becomes a failed
        // connect.
        ConnectFailed(e.what());
    }
}

void HjTcpNetwork::StartAllThread() {
    HjNetworkBase::StartAllThread();
    if (mClientSocket && !mSendThread.joinable()) {
        mSendWork = true;
        mSendThread = std::thread([this] { SendLoop(); });
    }
}

void HjTcpNetwork::StopAllThread() {
    HjNetworkBase::StopAllThread();
    // Cleared before the unit is added: if woken first, the thread could still read true and go
    // back to waiting.
    mSendWork = false;
    mSendSemaphore.ProduceResrouce(1);  // a waiting send thread wakes
    if (mSendThread.joinable()) mSendThread.join();
    mSendMsgQueue.Clear();
}

void HjTcpNetwork::DoClose() {
    m_closing = true;
    if (m_lookup) {  // a name lookup under way is left to finish on its own thread
        std::lock_guard lock(m_lookup->mutex);
        m_lookup->cancelled = true;
        m_lookup->cv.notify_all();
    }
    if (m_io) m_io->stop();  // a connect under way ends without its handler
    if (m_connectThread.joinable()) m_connectThread.join();
    // From here on a failed write stays quiet, because SendLoop reports only while this is true.
    mSendWork = false;
    HjNetworkBase::DoClose();
}

// Queues the whole packets among the first bufferCurLen bytes and moves the rest to the front.
// With 10 bytes buffered, a first packet of length 6 and an incomplete second one, the first is
// queued, the last 4 bytes move to offset 0 and bufferCurLen becomes 4.
bool HjTcpNetwork::DoReceive(StreamBuffer& receiveStreamBuffer, int& bufferCurLen, std::string& error) {
    try {
        receiveStreamBuffer.ResetStream();
        auto storage = receiveStreamBuffer.GetBuffer();
        bool full = false;
        TcpCutResult r = CutTcpPackets(
            storage.first(size_t(bufferCurLen)), receiveStreamBuffer.size(), [&](int offset, int length) {
                // The sink cannot stop the cutter, so after one refused packet the flag skips
                // those that follow.
                if (!full && !QueuePacket(StreamBufferPool::GetBuffer(receiveStreamBuffer, offset, length)))
                    full = true;
            });
        if (full) {
            error = "HjTcpNetwork: the received packets waiting for UpdateNetwork passed " +
                    std::to_string(maxQueuedBytes.load()) +
                    " bytes (tcpMaxQueuedBytes); the connection is closed";
            return false;
        }
        if (r.consumed > 0) {
            std::memmove(storage.data(), storage.data() + r.consumed, size_t(bufferCurLen - r.consumed));
            bufferCurLen -= r.consumed;
        }
        if (!r.ok) {
            error = r.error;
            return false;
        }
    } catch (const std::exception& e) {
        QueueLog(std::string("Tcp receive package err : ") + e.what() + "\n ");
    }
    return true;
}

void HjTcpNetwork::SendMessage(Bytes msgObj) {
    // Queued before the unit is added; the other way round, the send thread could wake to an empty
    // queue and leave this array until the next unit.
    mSendMsgQueue.Add(std::move(msgObj));
    mSendSemaphore.ProduceResrouce(1);
}

void HjTcpNetwork::SendLoop() {
    std::vector<Bytes> working;
    working.reserve(10);
    std::vector<asio::const_buffer> buffers;
    while (mSendWork) {
        mSendSemaphore.WaitResource();
        if (!mSendWork) break;
        // Units are counted per message, but one pass takes the whole queue. After three quick
        // sends the first pass may take all three arrays, and the two units left over find nothing
        // here.
        if (mSendMsgQueue.Empty()) continue;
        mSendMsgQueue.MoveTo(working);
        int result = 0;
        std::string text;
        if (!m_ended && mSendWork) {  // after a failure the arrays only go back to the pool
            // Every array whole and in order: one gathered write for what is queued.
            buffers.clear();
            for (auto& msg : working)
                if (!msg.empty()) buffers.emplace_back(msg.data(), msg.size());
            std::error_code ec;
            asio::write(*mClientSocket, buffers, ec);
            if (ec) {
                result = ec == asio::error::bad_descriptor ? RESULT_SEND_DISPOSED : RESULT_SEND_FAILED;
                text = ec.message();
            }
        }
        for (auto& msg : working) StreamBufferPool::RecycleBuffer(std::move(msg));
        working.clear();
        if (result != 0 && mSendWork) FailConnection(result, text);
    }
}

}  // namespace client
