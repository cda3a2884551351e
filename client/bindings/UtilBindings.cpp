// Small helpers: the broadcaster's scene-load helper, XML tables and saves, the byte reader,
// formatting, random names, the destroyed-object test, translation and screenshots.
#include <functional>
#include <optional>
#include <string>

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

void BindConfig(lua_State* L) {
    lua::Class<XElement>(L, "Game", "XElement")
        .Property("name", &XElement::name)
        .Property("value", &XElement::value)
        .Method("Attribute", &XElement::Attribute)
        .Method("Attributes", &XElement::Attributes)
        .Method("Elements", &XElement::Elements);

    lua::Class<ConfigUtils>(L, "Game", "ConfigUtils")
        .Constant("xmlAssetbundleAssetName", ConfigUtils::xmlAssetbundleAssetName)
        .Constant("xmlConfigFolder", ConfigUtils::xmlConfigFolder)
        .Static("LoadXml", &ConfigUtils::LoadXml)
        .Static("LoadXmlEx",
                [](const std::string& name, std::function<void(XElement)> callback) {
                    return ConfigUtils::LoadXmlEx(name, [&](const XElement& e) { callback(e); });
                })
        .Static("FormatList", &ConfigUtils::FormatList)
        .Static("GetElementList", &ConfigUtils::GetElementList)
        .Static("GetValue", &ConfigUtils::GetValue)
        .Static("GetElementName",
                [](std::optional<XElement> e) { return ConfigUtils::GetElementName(e ? &*e : nullptr); })
        .Static("LoadJsonFile",
                [](const std::string& name, std::optional<bool> enc) {
                    return ConfigUtils::LoadJsonFile(name, enc.value_or(false));
                })
        .Static("SaveJsonFile",
                [](const std::string& name, const std::string& json, std::optional<bool> enc) {
                    return ConfigUtils::SaveJsonFile(name, json, enc.value_or(false));
                })
        .Static("ResetSaves", &ConfigUtils::ResetSaves);
}

void BindHelpers(lua_State* L) {
    lua::Class<ByteUtils>(L, "Game", "ByteUtils")
        .Static("StartRead", [](std::vector<uint8_t> bytes) { ByteUtils::StartRead(std::move(bytes)); })
        .Static("ReadByte", &ByteUtils::ReadByte)
        .Static("ReadUInt16", &ByteUtils::ReadUInt16)
        .Static("ReadInt", &ByteUtils::ReadInt)
        .Static("ReadUInt32", &ByteUtils::ReadUInt32)
        .Static("ReadFloat", &ByteUtils::ReadFloat)
        .StaticProperty("curReadIndex", [] { return ByteUtils::curReadIndex; });

    lua::Class<StringTools>(L, "Game", "StringTools")
        .Static("GetValueSepStr", &StringTools::GetValueSepStr)
        .Static("FormatSpecSyecSymbol", &StringTools::FormatSpecSyecSymbol)
        .Static("BitRShift", &StringTools::BitRShift)
        .Static("BitLShift", &StringTools::BitLShift);

    lua::Enum(L, "Game", "NamePartType", kNamePartTypeNames);
    lua::Class<NameUtils>(L, "Game", "NameUtils")
        .Static("loadConfig", &NameUtils::loadConfig)
        .Static("RandomName", &NameUtils::RandomName)
        .Static("SetSeed", &NameUtils::SetSeed);

    lua::Class<EngineObjectExtention>(L, "Game", "EngineObjectExtention").RawStatic("IsNull", &IsNull);
}

void BindWebAndScreen(lua_State* L) {
    // The settings (application id, secret key) are not readable from Lua.
    lua::Class<WebClientUtils>(L, "Game", "WebClientUtils")
        .Static("BaiduTranslate", &WebClientUtils::BaiduTranslate);

    lua::Class<ScreenShotUtils>(L, "Game", "ScreenShotUtils")
        .Static("CaptureScreen", &ScreenShotUtils::CaptureScreen)
        .Static("CaptureScreenshotTexture",
                [](engine::Rect rect, std::optional<std::string> name) {
                    return ScreenShotUtils::CaptureScreenshotTexture(rect, name.value_or(""));
                })
        .Static("CaptureCamera",
                [](engine::Camera* camera, engine::Rect rect, std::optional<std::string> name) {
                    return ScreenShotUtils::CaptureCamera(camera, rect, name.value_or(""));
                });
}

}  // namespace

void RegisterUtil(lua_State* L) {
    MessengerHelper::Install();
    lua::Class<MessengerHelper, engine::MonoBehaviour>(L, "Game", "MessengerHelper");
    BindConfig(L);
    BindHelpers(L);
    BindWebAndScreen(L);
}

}  // namespace client::bindings
