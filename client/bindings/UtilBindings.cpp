// Small helpers: the broadcaster's scene-load helper, XML tables and saves, the byte reader,
// formatting, random names, the destroyed-object test, translation and screenshots.
#include "bindings/Bindings.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"
#include "lua/Class.h"
#include "util/ByteUtils.h"
#include "util/ConfigUtils.h"
#include "util/EngineObjectExtention.h"
#include "util/MessengerHelper.h"
#include "util/NameUtils.h"
#include "util/ScreenShotUtils.h"
#include "util/StringTools.h"
#include "util/WebClientUtils.h"

namespace client::bindings {

namespace {

// EngineObjectExtention.IsNull(o): true for nil and for a destroyed engine object; any
// other value is not null. Never raises.
int IsNull(lua_State* L) {
    int r = lua::Protect(L, "EngineObjectExtention.IsNull", [&] {
        bool isNull = lua_isnoneornil(L, 1);
        lua::Box* b = nullptr;
        if (!isNull && lua::BoxClass(L, 1, &b) && b->kind == lua::BoxKind::Engine)
            isNull = !engine::ResolveObject(b->id);
        lua_pushboolean(L, isNull);
        return 1;
    });
    return r < 0 ? lua_error(L) : r;
}

}  // namespace

void RegisterUtil(lua_State* L) {
    MessengerHelper::Install();
    lua::Class<MessengerHelper, engine::MonoBehaviour>(L, "Game", "MessengerHelper");
    lua::Class<XElement>(L, "Game", "XElement").Describe();
    lua::Class<ConfigUtils>(L, "Game", "ConfigUtils").Describe();
    lua::Class<ByteUtils>(L, "Game", "ByteUtils").Describe();
    lua::Class<StringTools>(L, "Game", "StringTools").Describe();
    lua::Enum(L, "Game", "NamePartType", kNamePartTypeNames);
    lua::Class<NameUtils>(L, "Game", "NameUtils").Describe();
    lua::Class<EngineObjectExtention>(L, "Game", "EngineObjectExtention").RawStatic("IsNull", &IsNull);
    lua::Class<WebClientUtils>(L, "Game", "WebClientUtils").Describe();
    lua::Class<ScreenShotUtils>(L, "Game", "ScreenShotUtils").Describe();
}

}  // namespace client::bindings
