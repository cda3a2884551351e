// The stream buffers for the scripts (Game.StreamBufferPool, StreamBuffer, BinaryReader,
// BinaryWriter). Byte arrays are Lua strings on this side.
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "bindings/Bindings.h"
#include "datastruct/StreamBufferPool.h"
#include "lua/Class.h"

namespace client::bindings {

namespace {

// A stream buffer handed to Lua. Recycling moves the buffer back into the pool; the Lua
// handle (and its reader and writer) then raise an error instead of touching it.
struct LuaStreamBuffer : std::enable_shared_from_this<LuaStreamBuffer> {
    // Null once the buffer has been recycled; the `recycled` property reads just this. Copies of
    // the Lua handle share this one object, so all of them see the change together.
    std::unique_ptr<StreamBuffer> buffer;
    // The gate for access to the buffer's contents and settings: it turns a recycled buffer into a
    // script error instead of a null dereference. Don't keep the returned reference beyond the
    // current call, since a later RecycleStream takes the buffer away.
    StreamBuffer& get() {
        if (!buffer) throw lua::ScriptError{"the stream buffer has been recycled"};
        return *buffer;
    }
};
// Holds the owning handle, not the BinaryReader itself. The reader is looked up again on each
// call, so one kept by a script past the recycling raises an error rather than reading memory that
// the pool may have handed to someone else. The shared pointer also keeps the owner alive when the
// script drops its own reference to the stream buffer.
struct LuaBinaryReader {
    std::shared_ptr<LuaStreamBuffer> owner;
    BinaryReader& get() { return owner->get().binaryReader(); }
};
// Follows the same scheme as the reader: shared ownership of the handle, and a fresh lookup for
// each write.
struct LuaBinaryWriter {
    std::shared_ptr<LuaStreamBuffer> owner;
    BinaryWriter& get() { return owner->get().binaryWriter(); }
};

// A view without a copy: it is valid only while the string lives and stays unchanged, so use it
// within the call that received the string.
std::span<const uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}
// The length comes from the array and not from a terminator, so zero bytes inside the data
// survive.
std::string AsString(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Holds the pooled copy only while it is turned into a Lua string.
std::string PooledCopy(Bytes b) {
    // The copy has to come before the recycling, because the array is moved away on the next line.
    std::string s = AsString(b);
    StreamBufferPool::RecycleBuffer(std::move(b));
    return s;
}

}  // namespace

void RegisterDatastruct(lua_State* L) {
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

    // WriteBytes takes its length from the Lua string, whereas ReadBytes needs a count, so a
    // script that reads the bytes back must know how many there were.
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
            // An omitted origin counts as 0, and other numbers are clamped before the cast, so the
            // enum only receives 0, 1 or 2: an origin of 5 becomes 2 and -1 becomes 0.
            return w.get().Seek(offset, MemStream::SeekOrigin(std::clamp(origin.value_or(0), 0, 2)));
        });

    lua::Class<LuaStreamBuffer>(L, "Game", "StreamBuffer")
        .Constructor([](int size, std::optional<bool> canWrite, std::optional<bool> canRead) {
            // Must be owned by a shared_ptr, as here and in GetStream: the reader and writer
            // properties call shared_from_this, which fails on an object without such an owner.
            auto b = std::make_shared<LuaStreamBuffer>();
            // An omitted flag means true, while an explicit false is kept. This buffer is newly
            // allocated rather than taken from the pool.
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
                      // Called for its checks alone and its result dropped: a recycled buffer
                      // raises here, when the property is read, instead of at the first write.
                      // Each read of the property makes a new handle on the same buffer.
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
                    // With no arguments the buffer's own ToArray chooses the range; as soon as one
                    // argument is given, the range is worked out below.
                    if (!start && !length) return PooledCopy(sb.ToArray());
                    int s = start.value_or(0);
                    // A missing length means everything from the start to the end: with size 16
                    // and start 4 it is 16 - 4 = 12 bytes. A length without a start counts from 0.
                    return PooledCopy(sb.ToArray(s, length.value_or(sb.size() - s)));
                })
        .Method("GetBuffer",
                [](LuaStreamBuffer& b) {
                    // The script gets a snapshot: later writes to the buffer don't show in the
                    // string. Unlike ToArray, this copies straight from the buffer's span, with no
                    // pooled array in between.
                    auto span = b.get().GetBuffer();
                    return std::string(span.begin(), span.end());
                })
        .Method("ClearBuffer", [](LuaStreamBuffer& b) { b.get().ClearBuffer(); })
        .Method("ResetStream", [](LuaStreamBuffer& b) { b.get().ResetStream(); })
        .Method("Dispose", [](LuaStreamBuffer& b) { b.get().Dispose(); });

    lua::Class<StreamBufferPool>(L, "Game", "StreamBufferPool")
        .Describe()
        .Static("GetStream",
                [](int expectedSize, bool canWrite, bool canRead) {
                    // The same kind of handle as the constructor gives, so pooled and newly made
                    // buffers behave alike for scripts. The flags have no defaults here, unlike in
                    // the constructor.
                    auto b = std::make_shared<LuaStreamBuffer>();
                    b->buffer = StreamBufferPool::GetStream(expectedSize, canWrite, canRead);
                    return b;
                })
        .Static("RecycleStream",
                [](std::shared_ptr<LuaStreamBuffer> b) {
                    // Moves the buffer out of the shared handle, so that readers and writers made
                    // from it lose access too. The test only guards against an empty handle, not
                    // against one whose buffer has already gone.
                    if (b) StreamBufferPool::RecycleStream(std::move(b->buffer));
                })
        // Arrays are Lua strings on this side: a pooled copy of a string, for symmetry.
        .Static("DeepCopy",
                [](const std::string& s) { return PooledCopy(StreamBufferPool::DeepCopy(AsBytes(s))); });
}

}  // namespace client::bindings
