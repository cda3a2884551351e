// Game.GameServerClient, Game.HjTcpNetwork and the stream buffers for the scripts.
//
//   local sb = Game.StreamBufferPool.GetStream(64, true, true)
//   sb.binaryWriter:WriteInt16(8) ; sb.binaryWriter:WriteInt32(42)
//   net:SendMessage(sb:ToArray(0, sb:Position()))      -- byte arrays are Lua strings
//   Game.StreamBufferPool.RecycleStream(sb)             -- sb is dead from here on
//
// Clients are owned by Lua (shared); Dispose them when done: a disposed client lets go of
// its Lua callbacks, so the environment can be disposed.
#include <memory>
#include <optional>
#include <string>

#include "bindings/Bindings.h"
#include "datastruct/StreamBufferPool.h"
#include "lua/Class.h"
#include "net/GameServerClient.h"
#include "net/HjTcpNetwork.h"

namespace client::bindings {

namespace {

// A stream buffer handed to Lua. Recycling moves the buffer back into the pool; the Lua
// handle (and its reader and writer) then raise an error instead of touching it.
struct LuaStreamBuffer : std::enable_shared_from_this<LuaStreamBuffer> {
    std::unique_ptr<StreamBuffer> buffer;
    StreamBuffer& get() {
        if (!buffer) throw lua::ScriptError{"the stream buffer has been recycled"};
        return *buffer;
    }
};
struct LuaBinaryReader {
    std::shared_ptr<LuaStreamBuffer> owner;
    BinaryReader& get() { return owner->get().binaryReader(); }
};
struct LuaBinaryWriter {
    std::shared_ptr<LuaStreamBuffer> owner;
    BinaryWriter& get() { return owner->get().binaryWriter(); }
};

std::span<const uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}
std::string AsString(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Holds the pooled copy only while it is turned into a Lua string.
std::string PooledCopy(Bytes b) {
    std::string s = AsString(b);
    StreamBufferPool::RecycleBuffer(std::move(b));
    return s;
}

// OnConnect / OnClosed from Lua: (sender, result, msg), sender being the owning handle.
HjNetworkCallback WrapNetworkHandler(lua::Function fn) {
    if (!fn.valid()) return nullptr;
    return [fn = std::move(fn)](HjNetworkBase* sender, int result, const std::string& msg) {
        if (!fn.valid()) return;
        std::shared_ptr<HjTcpNetwork> self;
        if (sender) self = std::dynamic_pointer_cast<HjTcpNetwork>(sender->weak_from_this().lock());
        lua::Status s = fn.Invoke(self, result, msg);
        if (!s) lua::LogLuaException(s);
    };
}

void RegisterStreamBuffers(lua_State* L) {
    lua::Class<LuaBinaryReader>(L, "Game", "BinaryReader")
        .Method("ReadBoolean", [](LuaBinaryReader& r) { return r.get().ReadBoolean(); })
        .Method("ReadByte", [](LuaBinaryReader& r) { return r.get().ReadByte(); })
        .Method("ReadSByte", [](LuaBinaryReader& r) { return r.get().ReadSByte(); })
        .Method("ReadInt16", [](LuaBinaryReader& r) { return r.get().ReadInt16(); })
        .Method("ReadUInt16", [](LuaBinaryReader& r) { return r.get().ReadUInt16(); })
        .Method("ReadInt32", [](LuaBinaryReader& r) { return r.get().ReadInt32(); })
        .Method("ReadUInt32", [](LuaBinaryReader& r) { return r.get().ReadUInt32(); })
        .Method("ReadInt64", [](LuaBinaryReader& r) { return r.get().ReadInt64(); })
        .Method("ReadSingle", [](LuaBinaryReader& r) { return r.get().ReadSingle(); })
        .Method("ReadDouble", [](LuaBinaryReader& r) { return r.get().ReadDouble(); })
        .Method("ReadBytes", [](LuaBinaryReader& r, int count) { return AsString(r.get().ReadBytes(count)); })
        .Method("ReadString", [](LuaBinaryReader& r) { return r.get().ReadString(); });

    lua::Class<LuaBinaryWriter>(L, "Game", "BinaryWriter")
        .Method("WriteBoolean", [](LuaBinaryWriter& w, bool v) { w.get().WriteBoolean(v); })
        .Method("WriteByte", [](LuaBinaryWriter& w, uint8_t v) { w.get().WriteByte(v); })
        .Method("WriteSByte", [](LuaBinaryWriter& w, int8_t v) { w.get().WriteSByte(v); })
        .Method("WriteInt16", [](LuaBinaryWriter& w, int16_t v) { w.get().WriteInt16(v); })
        .Method("WriteUInt16", [](LuaBinaryWriter& w, uint16_t v) { w.get().WriteUInt16(v); })
        .Method("WriteInt32", [](LuaBinaryWriter& w, int32_t v) { w.get().WriteInt32(v); })
        .Method("WriteUInt32", [](LuaBinaryWriter& w, uint32_t v) { w.get().WriteUInt32(v); })
        .Method("WriteInt64", [](LuaBinaryWriter& w, int64_t v) { w.get().WriteInt64(v); })
        .Method("WriteSingle", [](LuaBinaryWriter& w, float v) { w.get().WriteSingle(v); })
        .Method("WriteDouble", [](LuaBinaryWriter& w, double v) { w.get().WriteDouble(v); })
        .Method("WriteBytes",
                [](LuaBinaryWriter& w, const std::string& b) { w.get().WriteBytes(AsBytes(b)); })
        .Method("WriteString", [](LuaBinaryWriter& w, const std::string& s) { w.get().WriteString(s); })
        .Method("Seek", [](LuaBinaryWriter& w, int offset, std::optional<int> origin) {
            return w.get().Seek(offset, MemStream::SeekOrigin(std::clamp(origin.value_or(0), 0, 2)));
        });

    lua::Class<LuaStreamBuffer>(L, "Game", "StreamBuffer")
        .Constructor([](int size, std::optional<bool> canWrite, std::optional<bool> canRead) {
            auto b = std::make_shared<LuaStreamBuffer>();
            b->buffer = std::make_unique<StreamBuffer>(size, canWrite.value_or(true), canRead.value_or(true));
            return b;
        })
        .Property("size", [](LuaStreamBuffer& b) { return b.get().size(); })
        .Property(
            "canWrite", [](LuaStreamBuffer& b) { return b.get().canWrite(); },
            [](LuaStreamBuffer& b, bool v) { b.get().SetCanWrite(v); })
        .Property(
            "canRead", [](LuaStreamBuffer& b) { return b.get().canRead(); },
            [](LuaStreamBuffer& b, bool v) { b.get().SetCanRead(v); })
        .Property("recycled", [](LuaStreamBuffer& b) { return !b.buffer; })
        .Property("binaryReader",
                  [](LuaStreamBuffer& b) {
                      b.get().binaryReader();  // raises while the buffer cannot read
                      return std::make_shared<LuaBinaryReader>(LuaBinaryReader{b.shared_from_this()});
                  })
        .Property("binaryWriter",
                  [](LuaStreamBuffer& b) {
                      b.get().binaryWriter();
                      return std::make_shared<LuaBinaryWriter>(LuaBinaryWriter{b.shared_from_this()});
                  })
        .Method("SetOperate", [](LuaStreamBuffer& b, bool canWrite,
                                 bool canRead) { b.get().SetOperate(canWrite, canRead); })
        .Method("CopyFrom", [](LuaStreamBuffer& b, const std::string& src, int srcOffset, int dstOffest,
                               int length) { b.get().CopyFrom(AsBytes(src), srcOffset, dstOffest, length); })
        .Method("Position", [](LuaStreamBuffer& b) { return b.get().Position(); })
        .Method("SetPosition", [](LuaStreamBuffer& b, int offset) { b.get().SetPosition(offset); })
        .Method("ToArray",
                [](LuaStreamBuffer& b, std::optional<int> start, std::optional<int> length) {
                    StreamBuffer& sb = b.get();
                    if (!start && !length) return PooledCopy(sb.ToArray());
                    int s = start.value_or(0);
                    return PooledCopy(sb.ToArray(s, length.value_or(sb.size() - s)));
                })
        .Method("GetBuffer",
                [](LuaStreamBuffer& b) {
                    auto span = b.get().GetBuffer();
                    return std::string(span.begin(), span.end());
                })
        .Method("ClearBuffer", [](LuaStreamBuffer& b) { b.get().ClearBuffer(); })
        .Method("ResetStream", [](LuaStreamBuffer& b) { b.get().ResetStream(); })
        .Method("Dispose", [](LuaStreamBuffer& b) { b.get().Dispose(); });

    lua::Class<StreamBufferPool>(L, "Game", "StreamBufferPool")
        .Constant("BUFFER_POOL_SIZE", StreamBufferPool::BUFFER_POOL_SIZE)
        .Static("GetStream",
                [](int expectedSize, bool canWrite, bool canRead) {
                    auto b = std::make_shared<LuaStreamBuffer>();
                    b->buffer = StreamBufferPool::GetStream(expectedSize, canWrite, canRead);
                    return b;
                })
        .Static("RecycleStream",
                [](std::shared_ptr<LuaStreamBuffer> b) {
                    if (b) StreamBufferPool::RecycleStream(std::move(b->buffer));
                })
        // Arrays are Lua strings on this side: a pooled copy of a string, for symmetry.
        .Static("DeepCopy",
                [](const std::string& s) { return PooledCopy(StreamBufferPool::DeepCopy(AsBytes(s))); })
        .StaticProperty("streamCount", [] { return StreamBufferPool::streamCount(); })
        .StaticProperty("bufferCount", [] { return StreamBufferPool::bufferCount(); });
}

void RegisterGameServerClient(lua_State* L) {
    lua::Enum<NetWorkState>(L, "Game", "NetWorkState",
                            {{"CLOSED", NetWorkState::CLOSED},
                             {"CONNECTING", NetWorkState::CONNECTING},
                             {"CONNECTED", NetWorkState::CONNECTED},
                             {"DISCONNECTED", NetWorkState::DISCONNECTED},
                             {"TIMEOUT", NetWorkState::TIMEOUT},
                             {"ERROR", NetWorkState::ERROR}});

    using Action = std::function<void(const Bytes&)>;
    lua::Class<GameServerClient>(L, "Game", "GameServerClient")
        .Constructor([] { return std::make_shared<GameServerClient>(); })
        .Method("Init",
                [](GameServerClient& c, const std::string& host, int port,
                   std::optional<std::function<void()>> cb) { c.Init(host, port, cb.value_or(nullptr)); })
        .Method("Connect",
                [](GameServerClient& c, Action handshake) { return c.Connect(std::move(handshake)); })
        .Method("Request",
                [](GameServerClient& c, const std::string& route, const std::string& body, Action action) {
                    return c.Request(route, std::string_view(body), std::move(action));
                })
        .Method("Notify", [](GameServerClient& c, const std::string& route,
                             const std::string& body) { return c.Notify(route, std::string_view(body)); })
        .Method("On", [](GameServerClient& c, const std::string& name,
                         Action action) { c.On(name, std::move(action)); })
        .Method(
            "AddNetWorkStateChanged",
            [](GameServerClient& c, std::function<void(int)> fn) {
                return c.NetWorkStateChangedEvent.Add([fn = std::move(fn)](NetWorkState s) { fn(int(s)); });
            })
        .Method("RemoveNetWorkStateChanged",
                [](GameServerClient& c, int id) { return c.NetWorkStateChangedEvent.Remove(id); })
        .Method("UpdateEvent", &GameServerClient::UpdateEvent)
        .Method("Disconnect", &GameServerClient::Disconnect)
        .Method("Dispose", &GameServerClient::Dispose)
        .Property("netWorkState", [](GameServerClient& c) { return int(c.netWorkState()); })
        .Property("reqId", &GameServerClient::reqId)
        .Property("disposed", &GameServerClient::disposed);
}

void RegisterHjTcpNetwork(lua_State* L) {
    lua::Class<HjNetworkBase>(L, "Game", "HjNetworkBase")
        .Enum<SOCKSTAT>("SOCKSTAT", {{"CLOSED", SOCKSTAT::CLOSED},
                                     {"CONNECTING", SOCKSTAT::CONNECTING},
                                     {"CONNECTED", SOCKSTAT::CONNECTED}})
        // Handlers are set like fields; reading one tells whether it is set.
        .Property(
            "OnConnect", [](HjNetworkBase& n) { return bool(n.OnConnect); },
            [](HjNetworkBase& n, lua::Function fn) { n.OnConnect = WrapNetworkHandler(std::move(fn)); })
        .Property(
            "OnClosed", [](HjNetworkBase& n) { return bool(n.OnClosed); },
            [](HjNetworkBase& n, lua::Function fn) { n.OnClosed = WrapNetworkHandler(std::move(fn)); })
        // The packet arrives as a Lua string (a copy: the pooled array goes back after the call).
        .Property(
            "ReceivePkgHandle", [](HjNetworkBase& n) { return bool(n.ReceivePkgHandle); },
            [](HjNetworkBase& n, std::function<void(const Bytes&)> fn) {
                n.ReceivePkgHandle = std::move(fn);
            })
        .Method("SetHostPort", &HjNetworkBase::SetHostPort)
        .Method("Connect", &HjNetworkBase::Connect)
        .Method("SendMessage",
                [](HjNetworkBase& n, const std::string& bytes) {
                    n.SendMessage(StreamBufferPool::DeepCopy(AsBytes(bytes)));
                })
        .Method("UpdateNetwork", &HjNetworkBase::UpdateNetwork)
        .Method("IsConnect", &HjNetworkBase::IsConnect)
        .Method("Close", &HjNetworkBase::Close)
        .Method("Dispose",
                [](HjNetworkBase& n) {
                    n.Dispose();
                    // Nothing is delivered to a disposed client's script: let the handlers go.
                    n.OnConnect = nullptr;
                    n.OnClosed = nullptr;
                    n.ReceivePkgHandle = nullptr;
                })
        .Property("status", [](HjNetworkBase& n) { return int(n.status()); });

    lua::Class<HjTcpNetwork, HjNetworkBase>(L, "Game", "HjTcpNetwork")
        .Constructor([](int maxBytesOnceSent, int maxReceiveBuffer) {
            return std::make_shared<HjTcpNetwork>(maxBytesOnceSent, maxReceiveBuffer);
        });
}

}  // namespace

void RegisterNet(lua_State* L) {
    RegisterStreamBuffers(L);
    RegisterGameServerClient(L);
    RegisterHjTcpNetwork(L);
}

}  // namespace client::bindings
