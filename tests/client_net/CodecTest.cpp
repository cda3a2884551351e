/*
 * Checks the wire codecs as plain functions on byte vectors, with no socket involved. Expected
 * bytes are written out by hand, so an encoder and a decoder that share a mistake still fail. The
 * tests work outwards: varint ids and route compression inside a message, then the package header
 * and the cutter that rebuilds packages from chunks, then the handshake JSON that yields the route
 * dictionary. The last test covers a separate cutter for packets that start with their own length.
 * Apart from two byte-building helpers the tests share nothing, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "net/TcpPacketCutter.h"
#include "net/protocol/HandShakeService.h"
#include "net/protocol/MessageProtocol.h"
#include "net/protocol/PackageProtocol.h"

using namespace client;

namespace {

Bytes B(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) b.push_back(uint8_t(x));
    return b;
}
Bytes T(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Each byte carries seven bits, and 0x80 says that more follow. 300 is 2 * 128 + 44, so 44 (0x2C)
// goes first with the top bit set, as 0xAC, and then 0x02.
TEST(MessageCodecTest, RequestIdsAreBase128VarintsLowGroupFirst) {
    struct Case {
        uint32_t id;
        Bytes wire;
    } cases[] = {
        {1, B({0x01})},
        {127, B({0x7F})},
        {128, B({0x80, 0x01})},
        {300, B({0xAC, 0x02})},
        {0xFFFFFFFFu, B({0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
    };
    for (auto& c : cases) {
        Bytes out;
        MessageProtocol::WriteVarint(out, c.id);
        EXPECT_EQ(out, c.wire) << c.id;
        size_t pos = 0;
        uint32_t back = 0;
        ASSERT_TRUE(MessageProtocol::ReadVarint(c.wire, pos, back));
        EXPECT_EQ(back, c.id);
        // The position must stop right behind the varint, because the route or body of a message
        // starts there.
        EXPECT_EQ(pos, c.wire.size());
    }
    size_t pos = 0;
    uint32_t v;
    EXPECT_FALSE(MessageProtocol::ReadVarint(B({0x80, 0x80}), pos, v));  // truncated
    pos = 0;
    // Four bytes supply 28 bits, so a fifth may add four more at most. 0x0F fits; 0x1F sets a bit
    // that uint32_t cannot hold, and the read must fail rather than drop it.
    EXPECT_FALSE(MessageProtocol::ReadVarint(B({0xFF, 0xFF, 0xFF, 0xFF, 0x1F}), pos, v));  // 33 bits
    pos = 0;
    // Five groups already cover 32 bits, so a sixth byte is refused.
    EXPECT_FALSE(MessageProtocol::ReadVarint(B({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), pos, v));
}

TEST(MessageCodecTest, RoutesInTheDictionaryGoCompressed) {
    RouteDictionary dict;
    dict.Add("chat.send", 0x0102);
    // The flag byte is the message type shifted left by one, with the low bit set when the route
    // is sent as a code. Here a request (0) gives 0x01, the id follows as a varint, and the code
    // 0x0102 takes two bytes, high byte first.
    auto compressed = MessageProtocol::Encode(MessageType::MSG_REQUEST, 300, "chat.send", T("{}"), dict);
    ASSERT_TRUE(compressed);
    EXPECT_EQ(*compressed, B({0x01, 0xAC, 0x02, 0x01, 0x02, '{', '}'}));

    // A route missing from the dictionary goes as text behind a single length byte, and the flag's
    // low bit stays clear.
    auto plain = MessageProtocol::Encode(MessageType::MSG_REQUEST, 1, "a.b", T("x"), dict);
    EXPECT_EQ(*plain, B({0x00, 0x01, 3, 'a', '.', 'b', 'x'}));

    // The 99 passed in is ignored: a notify gets no answer to match, so the route code follows the
    // flag directly.
    auto notify = MessageProtocol::Encode(MessageType::MSG_NOTIFY, 99, "chat.send", {}, dict);
    EXPECT_EQ(*notify, B({0x03, 0x01, 0x02}));  // no id
    auto notifyPlain = MessageProtocol::Encode(MessageType::MSG_NOTIFY, 0, "n", {}, dict);
    EXPECT_EQ(*notifyPlain, B({0x02, 1, 'n'}));

    // The length of a text route has one byte, so 255 characters is the limit. At 256 the result
    // is empty, and callers must test it before use.
    EXPECT_TRUE(MessageProtocol::Encode(MessageType::MSG_NOTIFY, 0, std::string(255, 'r'), {}, dict));
    EXPECT_FALSE(MessageProtocol::Encode(MessageType::MSG_NOTIFY, 0, std::string(256, 'r'), {}, dict));
}

TEST(MessageCodecTest, DecodesResponsesAndPushesAndRejectsMalformedBodies) {
    RouteDictionary dict;
    dict.Add("onChat", 7);
    std::string err;
    // A response names no route. Whatever follows the id is body, so the receiver has to find the
    // request by its id.
    auto resp = MessageProtocol::Decode(B({0x04, 0xAC, 0x02, 'o', 'k'}), dict, err);
    ASSERT_TRUE(resp);
    EXPECT_EQ(resp->type, MessageType::MSG_RESPONSE);
    EXPECT_EQ(resp->id, 300u);
    EXPECT_EQ(resp->body, T("ok"));

    auto push = MessageProtocol::Decode(B({0x07, 0x00, 0x07, 'h'}), dict, err);
    ASSERT_TRUE(push);
    EXPECT_EQ(push->route, "onChat");
    EXPECT_EQ(push->body, T("h"));
    auto pushPlain = MessageProtocol::Decode(B({0x06, 2, 'o', 'n'}), dict, err);
    ASSERT_TRUE(pushPlain);
    EXPECT_EQ(pushPlain->route, "on");
    EXPECT_TRUE(pushPlain->body.empty());

    // 0x14 is 10100 in binary, with a bit above the three type bits and the compression bit, so
    // the flag itself is bad. 0x0E is a well-formed flag, but its type is 7.
    struct Bad {
        Bytes wire;
        const char* why;
    } bad[] = {
        {{}, "empty message"},
        {B({0x14, 0x01}), "bad message flag 20"},
        {B({0x0E}), "unknown message type 7"},
        {B({0x04, 0x80}), "bad message id"},
        {B({0x07, 0x00}), "truncated route code"},
        {B({0x07, 0x00, 0x09}), "unknown route code 9"},
        {B({0x06}), "truncated route"},
        {B({0x06, 5, 'a', 'b'}), "truncated route"},
    };
    for (auto& b : bad) {
        // Cleared so that a reason left by the previous case cannot pass for this one.
        err.clear();
        EXPECT_FALSE(MessageProtocol::Decode(b.wire, dict, err));
        EXPECT_EQ(err, b.why);
    }
}

TEST(PackageCodecTest, HeaderIsTypeAndThreeByteBigEndianLength) {
    // The length 0x010203 has three different bytes, so a wrong byte order would show in the
    // header.
    Bytes body(0x010203, 0x5A);
    Bytes p = PackageProtocol::Encode(PackageType::PKG_DATA, body);
    ASSERT_EQ(p.size(), 4 + body.size());
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 4), B({4, 0x01, 0x02, 0x03}));
    EXPECT_EQ(PackageProtocol::Encode(PackageType::PKG_HEARTBEAT), B({3, 0, 0, 0}));
    // One byte over the limit gives an empty result instead of a header with a cut-off length.
    EXPECT_TRUE(
        PackageProtocol::Encode(PackageType::PKG_DATA, Bytes(PackageProtocol::MAX_BODY_LENGTH + 1)).empty());
}

TEST(PackageCodecTest, CutterDeliversPackagesWholeAndInOrderWhateverTheReads) {
    Bytes stream;
    // The empty body matters: its package is complete as soon as the four header bytes are in,
    // with no further data to trigger delivery.
    std::vector<Bytes> bodies = {T("first"), {}, T(std::string(3000, 'z')), T("last")};
    for (size_t i = 0; i < bodies.size(); ++i) {
        Bytes p = PackageProtocol::Encode(PackageType(1 + i % 5), bodies[i]);
        stream.insert(stream.end(), p.begin(), p.end());
    }
    // Chunks of 1 and 3 split the four-byte header itself, 1024 splits the long body, and the full
    // stream size makes one Feed call deliver four packages.
    for (size_t chunk : {size_t(1), size_t(3), size_t(5), size_t(1024), stream.size()}) {
        PackageCutter cutter;
        std::vector<Package> got;
        for (size_t i = 0; i < stream.size(); i += chunk) {
            size_t n = std::min(chunk, stream.size() - i);
            cutter.Feed(std::span<const uint8_t>(stream.data() + i, n),
                        [&](Package&& p) { got.push_back(std::move(p)); });
        }
        ASSERT_EQ(got.size(), bodies.size()) << "chunk " << chunk;
        for (size_t i = 0; i < bodies.size(); ++i) {
            EXPECT_EQ(got[i].type, 1 + i % 5);
            EXPECT_EQ(got[i].body, bodies[i]);
        }
        EXPECT_EQ(cutter.buffered(), 0u);
    }
}

// Text that is not a JSON object gives INVALID_JSON, and an object with missing or wrongly typed
// content gives HANDSHAKE_ERROR. The 70000 fails because a route code has two bytes on the wire,
// so 65535 is the highest.
TEST(HandShakeTest, AnswersThatFail) {
    struct Case {
        std::string json;
        const char* error;
    } cases[] = {
        {"not json", HandShakeService::INVALID_JSON},
        {"[1,2]", HandShakeService::INVALID_JSON},
        {"", HandShakeService::INVALID_JSON},
        {R"({"sys":{}})", HandShakeService::HANDSHAKE_ERROR},
        {R"({"code":200})", HandShakeService::HANDSHAKE_ERROR},
        {R"({"code":500,"sys":{}})", HandShakeService::HANDSHAKE_ERROR},
        {R"({"code":"200","sys":{}})", HandShakeService::HANDSHAKE_ERROR},
        {R"({"code":200,"sys":{"dict":{"a":70000}}})", HandShakeService::HANDSHAKE_ERROR},
        {R"({"code":200,"sys":{"heartbeat":"3"}})", HandShakeService::HANDSHAKE_ERROR},
    };
    for (auto& c : cases) EXPECT_EQ(HandShakeService::Parse(T(c.json)).error, c.error) << c.json;

    auto ok = HandShakeService::Parse(T(R"({"code":200,"sys":{"heartbeat":3,"dict":{"a.b":1,"c":65535}}})"));
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.heartbeat, 3);
    EXPECT_EQ(ok.dict.CodeOf("c"), 65535);
    EXPECT_EQ(*ok.dict.RouteOf(1), "a.b");
    // The sys object is required but its fields are not: without them the heartbeat is 0 and the
    // dictionary is empty.
    auto bare = HandShakeService::Parse(T(R"({"code":200,"sys":{}})"));
    EXPECT_TRUE(bare.ok());
    EXPECT_EQ(bare.heartbeat, 0);
    EXPECT_EQ(bare.dict.size(), 0u);
}

TEST(TcpPacketCutterTest, CutsWholePacketsAndRefusesImpossibleLengths) {
    auto run = [](const Bytes& buf, int capacity) {
        std::vector<std::pair<int, int>> cuts;
        auto r = CutTcpPackets(buf, capacity, [&](int o, int l) { cuts.emplace_back(o, l); });
        return std::make_pair(r, cuts);
    };
    // Two packets in one read, then a partial third.
    auto [r1, c1] = run(B({5, 0, 'a', 'b', 'c', 4, 0, 'd', 'e', 9, 0, 'x'}), 64);
    EXPECT_TRUE(r1.ok);
    // The length is two bytes, low byte first, and counts itself: 5 + 4 = 9 bytes are consumed.
    // The last three belong to an unfinished packet, which the caller must keep.
    EXPECT_EQ(r1.consumed, 9);
    EXPECT_EQ(c1, (std::vector<std::pair<int, int>>{{0, 5}, {5, 4}}));
    // Three bytes stay buffered even with the length field complete.
    auto [r2, c2] = run(B({3, 0, 'a'}), 64);
    // Nothing is judged before four bytes are present. The length 3 passes here as "wait for more"
    // and becomes an error below once a fourth byte arrives.
    EXPECT_TRUE(r2.ok);
    EXPECT_EQ(r2.consumed, 0);
    EXPECT_TRUE(c2.empty());
    // Lengths that could never be satisfied.
    auto [r3, c3] = run(B({3, 0, 'a', 'b'}), 64);
    EXPECT_FALSE(r3.ok);
    EXPECT_EQ(r3.error, "Receive from sever invalid packet length:3");
    // The length is read as a signed 16-bit number, so 0xFFFF is reported as -1.
    auto [r4, c4] = run(B({0xFF, 0xFF, 0, 0}), 64);
    EXPECT_EQ(r4.error, "Receive from sever invalid packet length:-1");
    auto [r5, c5] = run(B({4, 0, 1, 2, 65, 0, 0, 0}), 64);
    EXPECT_FALSE(r5.ok);
    EXPECT_EQ(r5.consumed, 4);  // the good packet before it still counts
    // The second packet announces 65 bytes, one more than the capacity of 64. The 8 in the message
    // is the number of bytes passed in, not the announced length.
    EXPECT_EQ(r5.error, "Receive from sever no enough buff size:8");
}

}  // namespace
