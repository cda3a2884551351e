// The "pb" module: protocol-buffers encoding and decoding for scripts, on libprotobuf's
// dynamic messages.
//
//   local pb = require("pb")
//   pb.load(descriptorSetBytes)          -- a serialized FileDescriptorSet (protoc -o, --include_imports)
//   local bytes = pb.encode("game.Person", {name = "Ada", id = 7, tags = {"a"}, pets = {cat = 1}})
//   local t = pb.decode("game.Person", bytes)
//
// Tables name fields by their proto names. Scalars, strings, bytes, enums (by name or
// number; decoded to the name when the number is known), repeated fields (arrays), nested
// messages (tables) and maps (tables) are supported. Decoding gives every scalar field
// (its default when unset) except members of a oneof and proto3 `optional` fields, which
// appear only when set; unset message fields are nil; repeated and map fields are always
// tables. Errors are Lua errors naming the field ("pb.encode: field 'game.Person.id':
// integer expected, got string"). Each environment has its own set of loaded types.
#pragma once

#include <lua.hpp>

namespace lua {

// The module's open function, for LuaEnv::AddBuildin("pb", lua::OpenPb).
int OpenPb(lua_State* L);

}  // namespace lua
