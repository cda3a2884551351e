// The "pb" module: descriptor loading, round trips of every field kind, and errors that
// name the field.
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <string>

#include "lua/Lua.h"
#include "support/EngineFixture.h"

namespace {

// game.proto (proto3) importing common.proto (proto2), as protoc --include_imports writes it.
const char* kDescriptors = R"pb(
    file {
      name: "common.proto"
      package: "common"
      syntax: "proto2"
      enum_type {
        name: "Color"
        value { name: "RED" number: 1 }
        value { name: "BLUE" number: 2 }
      }
      message_type {
        name: "Point"
        field { name: "x" number: 1 label: LABEL_REQUIRED type: TYPE_SINT32 }
        field { name: "y" number: 2 label: LABEL_OPTIONAL type: TYPE_SINT32 default_value: "-1" }
        field { name: "color" number: 3 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".common.Color" }
      }
    }
    file {
      name: "game.proto"
      package: "game"
      dependency: "common.proto"
      syntax: "proto3"
      message_type {
        name: "Player"
        field { name: "name" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
        field { name: "id" number: 2 label: LABEL_OPTIONAL type: TYPE_INT64 }
        field { name: "level" number: 3 label: LABEL_OPTIONAL type: TYPE_UINT32 }
        field { name: "score" number: 4 label: LABEL_OPTIONAL type: TYPE_DOUBLE }
        field { name: "ratio" number: 5 label: LABEL_OPTIONAL type: TYPE_FLOAT }
        field { name: "vip" number: 6 label: LABEL_OPTIONAL type: TYPE_BOOL }
        field { name: "avatar" number: 7 label: LABEL_OPTIONAL type: TYPE_BYTES }
        field {
          name: "state"
          number: 8
          label: LABEL_OPTIONAL
          type: TYPE_ENUM
          type_name: ".game.Player.State"
        }
        field { name: "tags" number: 9 label: LABEL_REPEATED type: TYPE_STRING }
        field { name: "path" number: 10 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".common.Point" }
        field { name: "home" number: 11 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".common.Point" }
        field {
          name: "items"
          number: 12
          label: LABEL_REPEATED
          type: TYPE_MESSAGE
          type_name: ".game.Player.ItemsEntry"
        }
        field { name: "coins" number: 13 label: LABEL_OPTIONAL type: TYPE_INT32 oneof_index: 0 }
        field { name: "gems" number: 14 label: LABEL_OPTIONAL type: TYPE_INT32 oneof_index: 0 }
        field { name: "scores" number: 15 label: LABEL_REPEATED type: TYPE_INT32 }
        nested_type {
          name: "ItemsEntry"
          field { name: "key" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
          field { name: "value" number: 2 label: LABEL_OPTIONAL type: TYPE_INT32 }
          options { map_entry: true }
        }
        enum_type {
          name: "State"
          value { name: "IDLE" number: 0 }
          value { name: "PLAYING" number: 1 }
        }
        oneof_decl { name: "currency" }
      }
    }
)pb";

// Gives each test an environment in which the global pb is loaded with the descriptors above. They
// are kept as readable text and turned into the binary form here, because pb.load takes a
// serialized FileDescriptorSet.
class PbTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        google::protobuf::FileDescriptorSet set;
        // A typing error in the descriptor text ends the setup here, rather than showing up later
        // as an unknown type or field.
        ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(kDescriptors, &set));
        std::string bytes;
        set.SerializeToString(&bytes);
        // Must come before the chunk below, whose require('pb') looks the module up by this name.
        env.AddBuildin("pb", &lua::OpenPb);
        // Passed as a std::string, which carries its length: the bytes contain zeros, such as the
        // number 0 of IDLE, and a plain C string would end at the first.
        env.SetGlobal("DESCRIPTORS", bytes);
        // pb is assigned without local, so the later chunks of the test can use it directly. The
        // assert turns a false or nil result of the load into a failed setup.
        ASSERT_TRUE(env.DoString("pb = require('pb') assert(pb.load(DESCRIPTORS))").ok);
    }
    // For chunks that must succeed. Lua's own assert raises an error, so a failed assert inside
    // the chunk arrives here as a failed status with its message.
    void Run(const std::string& code) {
        lua::Status s = env.DoString(code, "test");
        ASSERT_TRUE(s.ok) << s.message;
    }
    // For chunks that must fail. It uses EXPECT because ASSERT returns without a value, which a
    // function returning a string does not allow. The chunk name gives messages their "test:"
    // prefix.
    std::string Fail(const std::string& code) {
        lua::Status s = env.DoString(code, "test");
        EXPECT_FALSE(s.ok) << code;
        return s.message;
    }
    // Held by value, and gtest builds a new fixture object for each test, so types loaded by one
    // test are not in the environment of another.
    lua::LuaEnv env;
};

// Encodes one message with nearly every field set, decodes it and compares. It then decodes empty
// input for the defaults, and sends enums by number.
TEST_F(PbTest, RoundTripOfEveryFieldKind) {
    // The values sit at the edges. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it
    // shows that id stays an integer. 4000000000 fits uint32 but not int32. The avatar holds a
    // zero byte and bytes that are not UTF-8. 2.5 and 0.25 are exact in binary, so == is fair even
    // for the float field. The second path point leaves out y and must come back with its declared
    // default, -1.
    Run(R"lua(
        local bytes = pb.encode("game.Player", {
            name = "Ada", id = 9007199254740993, level = 4000000000, score = 2.5, ratio = 0.25, vip = true,
            avatar = "\0\1\2\255", state = "PLAYING", tags = {"a", "b"},
            path = {{x = 1, y = 2}, {x = -3, color = "BLUE"}}, home = {x = 5},
            items = {sword = 1, shield = 2}, gems = 7, scores = {3, -1, 2},
        })
        local p = pb.decode("game.Player", bytes)
        assert(p.name == "Ada" and p.id == 9007199254740993 and p.level == 4000000000)
        assert(p.score == 2.5 and p.ratio == 0.25 and p.vip == true and p.avatar == "\0\1\2\255")
        assert(p.state == "PLAYING")
        assert(#p.tags == 2 and p.tags[2] == "b")
        assert(#p.path == 2 and p.path[1].y == 2 and p.path[2].y == -1 and p.path[2].color == "BLUE")
        assert(p.path[1].color == "RED")              -- proto2 default of an enum: its first value
        assert(p.home.x == 5)
        assert(p.items.sword == 1 and p.items.shield == 2)
        assert(p.gems == 7 and p.coins == nil)        -- only the set member of a oneof
        assert(#p.scores == 3 and p.scores[2] == -1)
        local empty = pb.decode("game.Player", "")
        assert(empty.name == "" and empty.id == 0 and empty.vip == false and empty.state == "IDLE")
        assert(empty.home == nil and #empty.tags == 0 and next(empty.items) == nil)
        -- enums by number, unknown numbers of an open enum stay numbers
        local n = pb.decode("game.Player", pb.encode("game.Player", {state = 1}))
        assert(n.state == "PLAYING")
        local u = pb.decode("game.Player", pb.encode("game.Player", {state = 7}))
        assert(u.state == 7)
    )lua");
}

// Compares whole messages, so a change in their wording must be made here too. The position is
// "test:1:" throughout because each snippet is a single line.
TEST_F(PbTest, ErrorsNameTheField) {
    struct Case {
        const char* code;
        const char* message;
    };
    // The field path names the place inside nested values: path[1].x for a list element,
    // items[sword] for a map entry. Type errors count list elements from 1, as Lua does. The
    // message on missing required fields counts from 0: of {x = 1}, {y = 2} it is the second that
    // lacks x, and it is called path[1]. The doubled backslash leaves \255 for Lua to read as one
    // byte; C++ would take it as an octal escape.
    for (auto [code, message] : std::vector<Case>{
             {"pb.encode('game.Player', {id = 'x'})",
              "test:1: pb.encode: field 'game.Player.id': integer expected, got string"},
             {"pb.encode('game.Player', {level = -1})",
              "test:1: pb.encode: field 'game.Player.level': integer out of range"},
             {"pb.encode('game.Player', {nmae = 'x'})",
              "test:1: pb.encode: unknown field 'game.Player.nmae' (game.Player has no such field)"},
             {"pb.encode('game.Player', {path = {{x = 1}, {y = 2}}})",
              "test:1: pb.encode: game.Player misses required fields: path[1].x"},
             {"pb.encode('game.Player', {path = {{x = 'a'}}})",
              "test:1: pb.encode: field 'game.Player.path[1].x': integer expected, got string"},
             {"pb.encode('game.Player', {home = {x = 1, color = 'GREEN'}})",
              "test:1: pb.encode: field 'game.Player.home.color': 'GREEN' is not a value of common.Color"},
             {"pb.encode('game.Player', {name = '\\255'})",
              "test:1: pb.encode: field 'game.Player.name': string is not valid UTF-8 (use a bytes field for "
              "binary data)"},
             {"pb.encode('game.Player', {items = {sword = 'x'}})",
              "test:1: pb.encode: field 'game.Player.items[sword]': integer expected, got string"},
             {"pb.encode('game.Nope', {})",
              "test:1: pb.encode: unknown message type 'game.Nope' (load its descriptors first)"},
             {"pb.decode('game.Player', '\\255\\255\\255')",
              "test:1: pb.decode: cannot parse game.Player: invalid or truncated data"},
             {"pb.load('not a descriptor set at all')",
              "test:1: pb.load: the bytes are not a serialized FileDescriptorSet"},
             {"pb.encode('common.Point', {x = 1, [1] = 2})",
              "test:1: pb.encode: message 'common.Point' has a number key; fields are named by strings"},
         }) {
        // Fail also records a failure if the snippet succeeds, so a case that no longer raises an
        // error is reported twice, each time with its code.
        EXPECT_EQ(Fail(code), message) << code;
    }
}

// A Lua table can contain itself, which no finite message can express. Without a depth limit the
// encoder would follow child for ever or run out of stack.
TEST_F(PbTest, SelfReferencingTablesStopAtTheNestingLimit) {
    // A message type that nests itself.
    google::protobuf::FileDescriptorSet set;
    // A second set of descriptors, loaded beside those from SetUp. Its one field has the type of
    // the message that holds it, so each level of the table matches the schema and only the depth
    // can be at fault.
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(R"pb(
                                                                  file {
                                                                    name: "tree.proto"
                                                                    package: "t"
                                                                    syntax: "proto3"
                                                                    message_type {
                                                                      name: "Node"
                                                                      field {
                                                                        name: "child"
                                                                        number: 1
                                                                        label: LABEL_OPTIONAL
                                                                        type: TYPE_MESSAGE
                                                                        type_name: ".t.Node"
                                                                      }
                                                                    }
                                                                  })pb",
                                                              &set));
    std::string bytes;
    set.SerializeToString(&bytes);
    env.SetGlobal("TREE", bytes);
    // The load and the encode share one chunk, and n.child = n makes the cycle.
    std::string msg = Fail("pb.load(TREE) local n = {} n.child = n pb.encode('t.Node', n)");
    // Looking for this text tells the expected failure from one in pb.load, which would also make
    // the chunk fail.
    EXPECT_NE(msg.find("nested too deeply"), std::string::npos) << msg;
    // The chunk above has already loaded these bytes into the same environment, so this is the
    // second load.
    Run("pb.load(TREE)");  // loading twice is harmless
}

}  // namespace
