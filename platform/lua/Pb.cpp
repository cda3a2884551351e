/*
 * Converts Lua tables to protobuf bytes and back, using message types that scripts load at run
 * time. OpenPb creates one PbState, a descriptor pool with a message factory, and binds it as an
 * upvalue to the load, encode and decode functions. A script has to load descriptors before encode
 * or decode can find a type. Encoding walks the table with Fill and Put, which call each other for
 * nested messages; PushMessage and PushField do the same in the other direction. Failures are
 * thrown as PbError and become Lua errors in Guarded.
 */
#include "lua/Pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "text/Utf8.h"

namespace lua {

namespace pbuf = google::protobuf;

namespace {

// The outermost message has depth 0, so depth 64 is still accepted and 65 is refused. A map entry
// does not count as a level of its own. The limit ends the recursion for a table that contains
// itself.
constexpr int kMaxDepth = 64;

// Holds the complete message text, prefix included. It does not derive from std::exception, so
// Guarded needs a separate catch clause for it.
struct PbError {
    std::string message;
};

// The factory works on the pool's descriptors, so the pool is declared first: it is built before
// the factory and destroyed after it.
struct PbState {
    pbuf::DescriptorPool pool;
    pbuf::DynamicMessageFactory factory{&pool};
};

// Works only inside closures made by OpenPb, which stores the state as their first upvalue.
PbState* StateOf(lua_State* L) {
    return static_cast<PbState*>(lua_touserdata(L, lua_upvalueindex(1)));
}

std::string TypeName(lua_State* L, int idx) {
    return lua_type(L, idx) == LUA_TNONE ? std::string("no value") : std::string(luaL_typename(L, idx));
}

[[noreturn]] void Fail(const char* op, const std::string& path, const std::string& what) {
    throw PbError{std::string("pb.") + op + ": field '" + path + "': " + what};
}

// ---------------------------------------------------------------- encoding

int64_t GetInt(lua_State* L, int idx, int64_t lo, int64_t hi, const std::string& path) {
    // The type is tested first because lua_tointegerx would also accept a numeric string such as
    // "7". Floats with an integral value pass, so 3.0 is taken as 3 while 3.5 is refused.
    if (lua_type(L, idx) != LUA_TNUMBER) Fail("encode", path, "integer expected, got " + TypeName(L, idx));
    int isInt = 0;
    lua_Integer v = lua_tointegerx(L, idx, &isInt);
    if (!isInt) Fail("encode", path, "number has no integer representation");
    if (v < lo || v > hi) Fail("encode", path, "integer out of range");
    return v;
}

double GetNumber(lua_State* L, int idx, const std::string& path) {
    if (lua_type(L, idx) != LUA_TNUMBER) Fail("encode", path, "number expected, got " + TypeName(L, idx));
    return lua_tonumber(L, idx);
}

std::string GetString(lua_State* L, int idx, const pbuf::FieldDescriptor* f, const std::string& path) {
    // Numbers are refused rather than converted: lua_tolstring changes a number in place, which
    // would upset lua_next when the value is a map key. The explicit length keeps embedded zero
    // bytes.
    if (lua_type(L, idx) != LUA_TSTRING) Fail("encode", path, "string expected, got " + TypeName(L, idx));
    size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    std::string out(s, n);
    // Only string fields declared in proto3 files are checked; bytes fields and proto2 strings
    // accept arbitrary bytes.
    if (f->type() == pbuf::FieldDescriptor::TYPE_STRING &&
        f->file()->syntax() == pbuf::FileDescriptor::SYNTAX_PROTO3 && !utf8::Valid(out))
        Fail("encode", path, "string is not valid UTF-8 (use a bytes field for binary data)");
    return out;
}

int GetEnum(lua_State* L, int idx, const pbuf::FieldDescriptor* f, const std::string& path) {
    const pbuf::EnumDescriptor* e = f->enum_type();
    if (lua_type(L, idx) == LUA_TSTRING) {
        const pbuf::EnumValueDescriptor* v = e->FindValueByName(lua_tostring(L, idx));
        if (!v)
            Fail("encode", path,
                 "'" + std::string(lua_tostring(L, idx)) + "' is not a value of " + e->full_name());
        return v->number();
    }
    if (lua_type(L, idx) != LUA_TNUMBER)
        Fail("encode", path, "enum name or number expected, got " + TypeName(L, idx));
    int n =
        int(GetInt(L, idx, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), path));
    // Proto3 enums are open, so an unnamed number such as 99 is encoded as it is, whereas a field
    // from a proto2 file accepts only declared values.
    if (f->file()->syntax() != pbuf::FileDescriptor::SYNTAX_PROTO3 && !e->FindValueByNumber(n))
        Fail("encode", path, std::to_string(n) + " is not a value of " + e->full_name());
    return n;
}

void Fill(lua_State* L, int idx, pbuf::Message& msg, PbState& st, const std::string& path, int depth);

// Sets (or, for repeated fields, adds) the value at idx.
void Put(lua_State* L, int idx, pbuf::Message& msg, const pbuf::FieldDescriptor* f, PbState& st,
         const std::string& path, int depth, bool add) {
    const pbuf::Reflection* r = msg.GetReflection();
    using FD = pbuf::FieldDescriptor;
    // Switching on the C++ type folds the wire variants together: sint32 and sfixed32 arrive as
    // INT32, and both string and bytes as STRING.
    switch (f->cpp_type()) {
        case FD::CPPTYPE_INT32: {
            auto v = int32_t(GetInt(L, idx, std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max(), path));
            add ? r->AddInt32(&msg, f, v) : r->SetInt32(&msg, f, v);
            break;
        }
        case FD::CPPTYPE_INT64: {
            int64_t v = GetInt(L, idx, std::numeric_limits<int64_t>::min(),
                               std::numeric_limits<int64_t>::max(), path);
            add ? r->AddInt64(&msg, f, v) : r->SetInt64(&msg, f, v);
            break;
        }
        case FD::CPPTYPE_UINT32: {
            // The lower bound of 0 refuses -1, which the cast would otherwise turn into
            // 4294967295.
            auto v = uint32_t(GetInt(L, idx, 0, std::numeric_limits<uint32_t>::max(), path));
            add ? r->AddUInt32(&msg, f, v) : r->SetUInt32(&msg, f, v);
            break;
        }
        case FD::CPPTYPE_UINT64: {
            // Lua integers are signed, so the upper bound is the largest int64 and not the largest
            // uint64.
            auto v = uint64_t(GetInt(L, idx, 0, std::numeric_limits<int64_t>::max(), path));
            add ? r->AddUInt64(&msg, f, v) : r->SetUInt64(&msg, f, v);
            break;
        }
        case FD::CPPTYPE_DOUBLE: {
            double v = GetNumber(L, idx, path);
            add ? r->AddDouble(&msg, f, v) : r->SetDouble(&msg, f, v);
            break;
        }
        case FD::CPPTYPE_FLOAT: {
            // Narrowing loses digits: 0.1 comes back from decode as about 0.1000000015.
            auto v = float(GetNumber(L, idx, path));
            add ? r->AddFloat(&msg, f, v) : r->SetFloat(&msg, f, v);
            break;
        }
        case FD::CPPTYPE_BOOL: {
            // Checked strictly because lua_toboolean accepts any value and takes 0 and the empty
            // string as true.
            if (lua_type(L, idx) != LUA_TBOOLEAN)
                Fail("encode", path, "boolean expected, got " + TypeName(L, idx));
            bool v = lua_toboolean(L, idx);
            add ? r->AddBool(&msg, f, v) : r->SetBool(&msg, f, v);
            break;
        }
        case FD::CPPTYPE_ENUM: {
            int v = GetEnum(L, idx, f, path);
            add ? r->AddEnumValue(&msg, f, v) : r->SetEnumValue(&msg, f, v);
            break;
        }
        case FD::CPPTYPE_STRING: {
            std::string v = GetString(L, idx, f, path);
            add ? r->AddString(&msg, f, std::move(v)) : r->SetString(&msg, f, std::move(v));
            break;
        }
        case FD::CPPTYPE_MESSAGE: {
            if (!lua_istable(L, idx)) Fail("encode", path, "table expected, got " + TypeName(L, idx));
            // The parent message owns the submessage. MutableMessage also marks the field as
            // present, so an empty table encodes a present but empty message rather than an unset
            // one.
            pbuf::Message* sub =
                add ? r->AddMessage(&msg, f, &st.factory) : r->MutableMessage(&msg, f, &st.factory);
            Fill(L, idx, *sub, st, path, depth + 1);
            break;
        }
    }
}

void Fill(lua_State* L, int idx, pbuf::Message& msg, PbState& st, const std::string& path, int depth) {
    // Callers pass relative indexes such as -1, which would point at the nil key pushed below
    // instead of the table.
    idx = lua_absindex(L, idx);
    if (depth > kMaxDepth)
        throw PbError{"pb.encode: '" + path + "' is nested too deeply (a table that contains itself?)"};
    // Each level keeps a key and a value on the stack while deeper levels run, and a second pair
    // inside a map. Without the reservation, deep nesting would pass the 20 slots a C function
    // starts with.
    luaL_checkstack(L, 8, "pb.encode");
    const pbuf::Descriptor* d = msg.GetDescriptor();
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        // Testing the type first also keeps lua_tostring away from number keys: it would convert
        // them in place and lua_next would lose its position.
        if (lua_type(L, -2) != LUA_TSTRING)
            throw PbError{"pb.encode: message '" + path + "' has a " + TypeName(L, -2) +
                          " key; fields are named by strings"};
        std::string key = lua_tostring(L, -2);
        const pbuf::FieldDescriptor* f = d->FindFieldByName(key);
        // A misspelled field name is reported here rather than silently left out of the bytes.
        if (!f)
            throw PbError{"pb.encode: unknown field '" + path + "." + key + "' (" + d->full_name() +
                          " has no such field)"};
        std::string fpath = path + "." + key;
        // Map fields also count as repeated, so this test has to come before is_repeated.
        if (f->is_map()) {
            if (!lua_istable(L, -1)) Fail("encode", fpath, "table expected, got " + TypeName(L, -1));
            const pbuf::FieldDescriptor* kf = f->message_type()->map_key();
            const pbuf::FieldDescriptor* vf = f->message_type()->map_value();
            int t = lua_gettop(L);
            lua_pushnil(L);
            while (lua_next(L, t)) {
                // Protobuf stores a map as repeated entry messages with a key and a value field,
                // so each pair of the Lua table gets an entry of its own.
                pbuf::Message* entry = msg.GetReflection()->AddMessage(&msg, f, &st.factory);
                // The paths tell the two sides apart: a bad key is reported at
                // game.Person.pets<key>, a bad value at game.Person.pets[cat]. Keys that are not
                // strings show as [?], since converting a number key in place would break the
                // iteration.
                Put(L, -2, *entry, kf, st, fpath + "<key>", depth, false);
                Put(L, -1, *entry, vf, st,
                    fpath + "[" + (lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "?") + "]", depth,
                    false);
                lua_pop(L, 1);
            }
        } else if (f->is_repeated()) {
            if (!lua_istable(L, -1)) Fail("encode", fpath, "table expected, got " + TypeName(L, -1));
            int t = lua_gettop(L);
            // Only the array part from 1 to the raw length is encoded; other keys are ignored. A
            // nil inside that range reaches Put and fails its type check.
            auto n = lua_Integer(lua_rawlen(L, t));
            for (lua_Integer i = 1; i <= n; ++i) {
                lua_rawgeti(L, t, i);
                Put(L, -1, msg, f, st, fpath + "[" + std::to_string(i) + "]", depth, true);
                lua_pop(L, 1);
            }
        } else {
            // A Lua table cannot hold nil, so an absent field is never visited and stays unset.
            // Setting one member of a oneof clears the others, so if a table gives two, the one
            // visited last remains.
            Put(L, -1, msg, f, st, fpath, depth, false);
        }
        lua_pop(L, 1);
    }
}

// ---------------------------------------------------------------- decoding

void PushMessage(lua_State* L, const pbuf::Message& msg, int depth);

// Pushes exactly one value. An index of 0 or more selects an element of a repeated field; -1 reads
// a singular field, including the key and value of a map entry.
void PushField(lua_State* L, const pbuf::Message& msg, const pbuf::FieldDescriptor* f, int index, int depth) {
    const pbuf::Reflection* r = msg.GetReflection();
    using FD = pbuf::FieldDescriptor;
    bool rep = index >= 0;
    switch (f->cpp_type()) {
        case FD::CPPTYPE_INT32:
            lua_pushinteger(L, rep ? r->GetRepeatedInt32(msg, f, index) : r->GetInt32(msg, f));
            break;
        case FD::CPPTYPE_INT64:
            lua_pushinteger(L, rep ? r->GetRepeatedInt64(msg, f, index) : r->GetInt64(msg, f));
            break;
        case FD::CPPTYPE_UINT32:
            lua_pushinteger(L, rep ? r->GetRepeatedUInt32(msg, f, index) : r->GetUInt32(msg, f));
            break;
        case FD::CPPTYPE_UINT64:
            // Values above the largest int64 wrap to negative Lua integers: 18446744073709551615
            // becomes -1.
            lua_pushinteger(L, lua_Integer(rep ? r->GetRepeatedUInt64(msg, f, index) : r->GetUInt64(msg, f)));
            break;
        case FD::CPPTYPE_DOUBLE:
            lua_pushnumber(L, rep ? r->GetRepeatedDouble(msg, f, index) : r->GetDouble(msg, f));
            break;
        case FD::CPPTYPE_FLOAT:
            lua_pushnumber(L, rep ? r->GetRepeatedFloat(msg, f, index) : r->GetFloat(msg, f));
            break;
        case FD::CPPTYPE_BOOL:
            lua_pushboolean(L, rep ? r->GetRepeatedBool(msg, f, index) : r->GetBool(msg, f));
            break;
        case FD::CPPTYPE_ENUM: {
            int v = rep ? r->GetRepeatedEnumValue(msg, f, index) : r->GetEnumValue(msg, f);
            // A number without a name is pushed as an integer, so the value is not lost.
            if (const pbuf::EnumValueDescriptor* ev = f->enum_type()->FindValueByNumber(v))
                lua_pushlstring(L, ev->name().data(), ev->name().size());
            else
                lua_pushinteger(L, v);
            break;
        }
        case FD::CPPTYPE_STRING: {
            // The returned reference may point into scratch, which therefore has to live until
            // lua_pushlstring has copied the bytes.
            std::string scratch;
            const std::string& s = rep ? r->GetRepeatedStringReference(msg, f, index, &scratch)
                                       : r->GetStringReference(msg, f, &scratch);
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case FD::CPPTYPE_MESSAGE:
            PushMessage(L, rep ? r->GetRepeatedMessage(msg, f, index) : r->GetMessage(msg, f), depth + 1);
            break;
    }
}

// Leaves one new table on the stack. It visits the fields of the descriptor, so unknown fields in
// the bytes do not appear in the result.
void PushMessage(lua_State* L, const pbuf::Message& msg, int depth) {
    if (depth > kMaxDepth) throw PbError{"pb.decode: messages nested too deeply"};
    luaL_checkstack(L, 8, "pb.decode");
    const pbuf::Descriptor* d = msg.GetDescriptor();
    const pbuf::Reflection* r = msg.GetReflection();
    lua_createtable(L, 0, d->field_count());
    for (int i = 0; i < d->field_count(); ++i) {
        const pbuf::FieldDescriptor* f = d->field(i);
        if (f->is_map()) {
            int n = r->FieldSize(msg, f);
            lua_createtable(L, 0, n);
            const pbuf::FieldDescriptor* kf = f->message_type()->map_key();
            const pbuf::FieldDescriptor* vf = f->message_type()->map_value();
            for (int j = 0; j < n; ++j) {
                const pbuf::Message& entry = r->GetRepeatedMessage(msg, f, j);
                PushField(L, entry, kf, -1, depth);
                PushField(L, entry, vf, -1, depth);
                // Protobuf map keys are integers, booleans or strings, so the nil and NaN keys
                // that lua_rawset rejects cannot occur.
                lua_rawset(L, -3);
            }
        } else if (f->is_repeated()) {
            int n = r->FieldSize(msg, f);
            lua_createtable(L, n, 0);
            for (int j = 0; j < n; ++j) {
                PushField(L, msg, f, j, depth);
                // Protobuf counts elements from 0 and Lua from 1, so element 0 goes to slot 1.
                lua_rawseti(L, -2, j + 1);
            }
        } else {
            // An unset message field reads as its default instance, and a type that contains
            // itself would recurse through those up to the depth limit. Proto3 optional fields are
            // covered by the oneof test because protobuf puts each in a synthetic oneof.
            bool presenceOnly =
                f->cpp_type() == pbuf::FieldDescriptor::CPPTYPE_MESSAGE || f->containing_oneof() != nullptr;
            // Nothing has been pushed yet, so skipping lua_setfield keeps the stack level.
            if (presenceOnly && !r->HasField(msg, f)) continue;
            PushField(L, msg, f, -1, depth);
        }
        lua_setfield(L, -2, f->name().c_str());
    }
}

// ---------------------------------------------------------------- module functions

class Collector : public pbuf::DescriptorPool::ErrorCollector {
public:
    std::string text;
    // Joins the errors of one file with semicolons. The element is left out when empty, as for
    // errors about the file as a whole.
    void AddError(const std::string& filename, const std::string& element, const pbuf::Message*,
                  ErrorLocation, const std::string& message) override {
        if (!text.empty()) text += "; ";
        text += filename + ": " + (element.empty() ? "" : element + ": ") + message;
    }
};

int Load(lua_State* L, PbState& st) {
    if (lua_type(L, 1) != LUA_TSTRING)
        throw PbError{"pb.load: a serialized FileDescriptorSet (string) expected, got " + TypeName(L, 1)};
    size_t n = 0;
    const char* s = lua_tolstring(L, 1, &n);
    pbuf::FileDescriptorSet set;
    if (n > size_t(std::numeric_limits<int>::max()) || !set.ParseFromArray(s, int(n)))
        throw PbError{"pb.load: the bytes are not a serialized FileDescriptorSet"};
    std::vector<const pbuf::FileDescriptorProto*> pending;
    // Files are compared by name only: loading a set twice does nothing the second time, and
    // different content under a known name is ignored. The pointers refer into the set, which has
    // to outlive the loop.
    for (const auto& f : set.file())
        if (!st.pool.FindFileByName(f.name())) pending.push_back(&f);
    // Adds files in dependency order whatever their order in the set. If b imports a and comes
    // first, the first pass skips b and builds a, and the second builds b. Files built before a
    // failure stay in the pool.
    while (!pending.empty()) {
        bool progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            const pbuf::FileDescriptorProto* f = *it;
            bool ready = true;
            for (const auto& dep : f->dependency())
                if (!st.pool.FindFileByName(dep)) ready = false;
            if (!ready) {
                ++it;
                continue;
            }
            Collector errors;
            if (!st.pool.BuildFileCollectingErrors(*f, &errors))
                throw PbError{"pb.load: " +
                              (errors.text.empty() ? f->name() + " is not valid" : errors.text)};
            it = pending.erase(it);
            progress = true;
        }
        // A pass that builds nothing would repeat forever. The message names the first waiting
        // file and the last of its imports that is not in the pool.
        if (!progress) {
            const pbuf::FileDescriptorProto* f = pending.front();
            std::string missing;
            for (const auto& dep : f->dependency())
                if (!st.pool.FindFileByName(dep)) missing = dep;
            throw PbError{
                "pb.load: " + f->name() + " imports " + missing +
                ", which is neither loaded nor in the set (build it with protoc --include_imports)"};
        }
    }
    lua_pushboolean(L, 1);
    return 1;
}

// The name includes the package, as in game.Person. The descriptor belongs to the pool, so callers
// do not free it.
const pbuf::Descriptor* FindType(lua_State* L, PbState& st, const char* op) {
    if (lua_type(L, 1) != LUA_TSTRING)
        throw PbError{std::string("pb.") + op + ": message type name expected, got " + TypeName(L, 1)};
    const pbuf::Descriptor* d = st.pool.FindMessageTypeByName(lua_tostring(L, 1));
    if (!d)
        throw PbError{std::string("pb.") + op + ": unknown message type '" + lua_tostring(L, 1) +
                      "' (load its descriptors first)"};
    return d;
}

int Encode(lua_State* L, PbState& st) {
    const pbuf::Descriptor* d = FindType(L, st, "encode");
    if (!lua_istable(L, 2))
        throw PbError{"pb.encode: table expected for " + d->full_name() + ", got " + TypeName(L, 2)};
    // The prototype stays with the factory; only the new message is owned here.
    std::unique_ptr<pbuf::Message> msg(st.factory.GetPrototype(d)->New());
    Fill(L, 2, *msg, st, d->full_name(), 0);
    // Checked before serializing so that the error can name the missing proto2 required fields;
    // the partial serializer does not test them.
    if (!msg->IsInitialized())
        throw PbError{"pb.encode: " + d->full_name() +
                      " misses required fields: " + msg->InitializationErrorString()};
    std::string out;
    if (!msg->SerializePartialToString(&out)) throw PbError{"pb.encode: cannot serialize " + d->full_name()};
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int Decode(lua_State* L, PbState& st) {
    const pbuf::Descriptor* d = FindType(L, st, "decode");
    if (lua_type(L, 2) != LUA_TSTRING)
        throw PbError{"pb.decode: bytes (string) expected, got " + TypeName(L, 2)};
    size_t n = 0;
    const char* s = lua_tolstring(L, 2, &n);
    std::unique_ptr<pbuf::Message> msg(st.factory.GetPrototype(d)->New());
    // The parser takes an int length, so longer input is refused before the cast. Partial parsing
    // accepts missing required fields, which the next check reports by name.
    if (n > size_t(std::numeric_limits<int>::max()) || !msg->ParsePartialFromArray(s, int(n)))
        throw PbError{"pb.decode: cannot parse " + d->full_name() + ": invalid or truncated data"};
    if (!msg->IsInitialized())
        throw PbError{"pb.decode: " + d->full_name() +
                      " misses required fields: " + msg->InitializationErrorString()};
    PushMessage(L, *msg, 0);
    return 1;
}

// Turns exceptions from Body into Lua errors in two steps. The noexcept lambda catches them and
// leaves the message on top of the stack; lua_error runs only after the lambda has returned, when
// the C++ objects of Body are gone and its jump skips no destructor.
template <int (*Body)(lua_State*, PbState&)>
int Guarded(lua_State* L) {
    int r = [&]() noexcept -> int {
        try {
            return Body(L, *StateOf(L));
        } catch (const PbError& e) {
            // Level 1 is the code that called the pb function, so the message starts with the
            // script's name and line.
            luaL_where(L, 1);
            lua_pushlstring(L, e.message.data(), e.message.size());
            lua_concat(L, 2);
        } catch (const std::exception& e) {
            lua_pushfstring(L, "pb: %s", e.what());
        }
        return -1;
    }();
    return r < 0 ? lua_error(L) : r;
}

// Runs only the destructor, as Lua owns and frees the memory itself.
int StateGc(lua_State* L) {
    static_cast<PbState*>(lua_touserdata(L, 1))->~PbState();
    return 0;
}

void LogHandler(pbuf::LogLevel, const char*, int, const std::string&) {}

}  // namespace

int OpenPb(lua_State* L) {
    // The log handler belongs to the whole process, not to one environment, so it is set once, on
    // the first open.
    static bool quiet = [] {
        pbuf::SetLogHandler(&LogHandler);  // failures reach scripts as Lua errors instead
        return true;
    }();
    (void)quiet;
    void* mem = lua_newuserdatauv(L, sizeof(PbState), 0);
    // The object is constructed before the metatable is attached, so __gc never meets raw memory.
    new (mem) PbState();
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, StateGc);
    // Lua marks an object for finalization when its metatable is set, so __gc has to be in the
    // metatable by then.
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    int state = lua_gettop(L);
    lua_createtable(L, 0, 3);
    const std::pair<const char*, lua_CFunction> fns[] = {
        {"load", &Guarded<Load>}, {"encode", &Guarded<Encode>}, {"decode", &Guarded<Decode>}};
    for (auto& [name, fn] : fns) {
        // Each closure holds the userdata as its upvalue, which keeps the state alive as long as a
        // script can reach one of the functions.
        lua_pushvalue(L, state);
        lua_pushcclosure(L, fn, 1);
        lua_setfield(L, -2, name);
    }
    return 1;
}

}  // namespace lua
