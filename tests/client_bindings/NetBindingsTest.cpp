// The network clients and stream buffers from Lua: byte arrays built with a stream buffer's
// writer go out through the clients, answers come back in Lua callbacks on the pump.
#include <gtest/gtest.h>

#include "datastruct/StreamBufferPool.h"
#include "support/LuaFixture.h"
#include "support/TestServers.h"

using namespace nettest;

namespace {

// Drives the Lua network API against servers running inside the test. A test leaves its client and
// its result tables in Lua globals, because locals end with the chunk that declared them, and then
// pumps the client from C++ until the expected callbacks have arrived. The stream buffer pool is
// static and outlives the Lua environment, so it is emptied before and after each test.
class NetBindingsTest : public luatest::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();  // every module, this one included
        client::StreamBufferPool::Clear();
    }
    void TearDown() override {
        // Read before the environment goes, while the count still means something. A test that
        // creates a client must therefore dispose it in Lua.
        EXPECT_EQ(env->heldCallbacks(), 0) << "a disposed client still holds Lua callbacks";
        EXPECT_TRUE(env->Dispose().ok);
        LuaTest::TearDown();
        client::StreamBufferPool::Clear();
    }
    // Runs `pump` (Lua) until the Lua expression `cond` is true.
    bool PumpUntil(const std::string& pump, const std::string& cond) {
        // `cond` has to be an expression built on globals, such as "#events == 1"; `pump` runs as
        // a statement and is what delivers the callbacks.
        return WaitFor([&] { return Eval<bool>(cond); }, 10, [&] { Run(pump); });
    }
};

TEST_F(NetBindingsTest, StreamBuffersWriteReadAndDieWhenRecycled) {
    // The nine bytes are 2 for the Int16, 4 for the Int32 and 1 + 2 for the length-prefixed "hi".
    // Numbers are little-endian: -2 gives FE FF, and 305419896 is 0x12345678, so its first byte is
    // 78. Recycling kills both the buffer and a writer taken from it earlier. The next
    // GetStream(16) empties the pool again and must hand out zeroed bytes.
    Run(R"lua(
        local sb = Game.StreamBufferPool.GetStream(16, true, true)
        assert(sb.size == 16 and sb.canWrite and sb.canRead)
        local w = sb.binaryWriter
        w:WriteInt16(-2) ; w:WriteInt32(305419896) ; w:WriteString("hi")
        assert(sb:Position() == 9)
        local bytes = sb:ToArray(0, sb:Position())
        assert(#bytes == 9 and bytes:byte(1) == 0xFE and bytes:byte(2) == 0xFF and bytes:byte(3) == 0x78)
        sb:ResetStream()
        local r = sb.binaryReader
        assert(r:ReadInt16() == -2 and r:ReadInt32() == 305419896 and r:ReadString() == "hi")
        local ok, err = pcall(function() w:WriteString(string.rep("x", 20)) end)
        assert(not ok and err:find("Memory stream is not expandable.", 1, true), err)
        Game.StreamBufferPool.RecycleStream(sb)
        assert(sb.recycled and Game.StreamBufferPool.streamCount == 1)
        ok, err = pcall(function() return sb:Position() end)
        assert(not ok and err:find("the stream buffer has been recycled", 1, true), err)
        ok, err = pcall(function() w:WriteByte(1) end)
        assert(not ok and err:find("recycled", 1, true), err)
        local again = Game.StreamBufferPool.GetStream(16, false, true)
        assert(Game.StreamBufferPool.streamCount == 0 and again:ToArray() == string.rep("\0", 16))
        ok, err = pcall(function() return again.binaryWriter end)
        assert(not ok and err:find("The stream buffer can not write!", 1, true), err)
        ok, err = pcall(Game.StreamBufferPool.GetStream, 0, true, true)
        assert(not ok and err:find("expectedSize must > 0!", 1, true), err)
        local none = Game.StreamBuffer(4, false, false)
        ok, err = pcall(function() return none:Position() end)
        assert(not ok and err:find("The stream buffer can not read and can not write!", 1, true), err)
    )lua");
}

TEST_F(NetBindingsTest, TcpClientSendsWriterBuiltPacketsAndReceivesInCallbacks) {
    PacketServer server;
    server.Start();
    // The port is known once the server has started, and the script reads it as PORT.
    env->SetGlobal("PORT", server.port());
    // The handlers are set before Connect so that no result can arrive without a receiver.
    Run(R"lua(
        events, packets = {}, {}
        net = Game.HjTcpNetwork(1024, 1024)
        net.OnConnect = function(sender, result, msg)
            assert(sender ~= nil and sender:IsConnect())
            events[#events + 1] = result .. " " .. msg
        end
        net.OnClosed = function(sender, result, msg) events[#events + 1] = result .. " " .. msg end
        net.ReceivePkgHandle = function(bytes) packets[#packets + 1] = bytes end
        net:SetHostPort("127.0.0.1", PORT)
        net:Connect()
    )lua");
    ASSERT_TRUE(PumpUntil("net:UpdateNetwork()", "#events == 1"));
    // The Int16 of 0 reserves room for the length. `len` is taken before seeking back, since
    // patching leaves the position at 2. ToArray has to come before RecycleStream, after which the
    // buffer refuses calls.
    Run(R"lua(
        assert(events[1] == "0 Connect successfully", events[1])
        local sb = Game.StreamBufferPool.GetStream(64, true, true)
        local w = sb.binaryWriter
        w:WriteInt16(0)              -- length, patched below
        w:WriteInt32(7)
        w:WriteString("move")
        local len = sb:Position()
        sb:SetPosition(0) ; w:WriteInt16(len)
        net:SendMessage(sb:ToArray(0, len))
        Game.StreamBufferPool.RecycleStream(sb)
    )lua");
    ASSERT_TRUE(PumpUntil("net:UpdateNetwork()", "#packets == 1"));
    // The packet comes back unchanged, so its length prefix equals #p. The event of Close is
    // looked for after one more UpdateNetwork, and Dispose lets go of the callbacks that TearDown
    // counts.
    Run(R"lua(
        local p = packets[1]
        local sb = Game.StreamBufferPool.GetStream(#p, true, true)
        sb:CopyFrom(p, 0, 0, #p)
        local r = sb.binaryReader
        assert(r:ReadInt16() == #p and r:ReadInt32() == 7 and r:ReadString() == "move")
        Game.StreamBufferPool.RecycleStream(sb)
        net:Close()
        net:UpdateNetwork()
        assert(events[2] == "-5 Disconnected!", tostring(events[2]))
        net:Dispose()
    )lua");
    ASSERT_EQ(server.packets().size(), 1u);
    // 2 for the length, 4 for the Int32 and 1 + 4 for "move": the prefix counts itself.
    EXPECT_EQ(server.packets()[0].size(), 11u);
    Run("net = nil collectgarbage()");
}

TEST_F(NetBindingsTest, GameServerClientRequestsAndPushesFromLua) {
    FramedServer server;
    server.Start();
    env->SetGlobal("PORT", server.port());
    // Each step starts in the callback of the one before: Init, Connect, then the handshake
    // answer, where the push handler is registered and the first messages go out.
    Run(R"lua(
        states, log = {}, {}
        gs = Game.GameServerClient()
        gs:AddNetWorkStateChanged(function(s) states[#states + 1] = s end)
        gs:Init("127.0.0.1", PORT, function()
            gs:Connect(function(answer)
                log[#log + 1] = "handshake " .. answer
                gs:On("onChat", function(body) log[#log + 1] = "push " .. body end)
                gs:Request("chat.send", '{"m":"hi"}', function(body) log[#log + 1] = "response " .. body end)
                gs:Notify("chat.seen", "{}")
            end)
        end)
    )lua");
    // Two entries mean that the handshake is over and onChat is registered, so the push sent next
    // has a handler.
    ASSERT_TRUE(PumpUntil("gs:UpdateEvent()", "#log == 2"));
    server.SendPackage(4, PushBody("onChat", ToBytes("yo")));
    ASSERT_TRUE(PumpUntil("gs:UpdateEvent()", "#log == 3"));
    Run(R"lua(
        assert(states[1] == Game.NetWorkState.CONNECTING and states[2] == Game.NetWorkState.CONNECTED)
        assert(log[1]:find('^handshake {"code":200'), log[1])
        assert(log[2] == 'response echo:chat.send:{"m":"hi"}', log[2])
        assert(log[3] == "push yo", log[3])
        assert(gs.netWorkState == Game.NetWorkState.CONNECTED and gs.reqId == 2)
        assert(gs:Request(string.rep("r", 256), "", function() end) == false)
        gs:Dispose()
        assert(gs.disposed)
    )lua");
    // Notify gets no answer that Lua could wait for, so the test waits for the server to have both
    // messages. The refused 256-character route is not among them.
    ASSERT_TRUE(WaitFor([&] { return server.messages().size() == 2; }));
    EXPECT_EQ(server.messages()[1].route, "chat.seen");
    EXPECT_EQ(log.Count("Route is too long!"), 1);
}

}  // namespace
