// The decoders of the engine's asset types (see AssetBundle.h and PackageFormat.h).
#include <nlohmann/json.hpp>

#include "engine/assets/AnimAssets.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Debug.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

using Json = nlohmann::json;

std::string_view View(const Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// "Assets/AssetsPackage/UI/a.prefab" -> "UI/a.prefab"
std::string ShortPath(const std::string& p) {
    std::string root = assets::kAssetsRoot;
    return p.rfind(root, 0) == 0 ? p.substr(root.size()) : p;
}

void Fail(const AssetDecodeContext& ctx, const std::string& what) {
    Debug::LogError("Asset " + ShortPath(ctx.assetPath) + " (" + ctx.bundleLabel + "): " + what);
}

bool Floats(const Json& j, float* out, int n) {
    if (!j.is_array() || int(j.size()) < n - 1 || int(j.size()) > n) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

Object* RefAsset(const Json& j) {
    if (j.is_object() && j.contains("asset") && j["asset"].is_string()) return assets::ResolveAsset(j["asset"].get<std::string>());
    return nullptr;
}

std::unique_ptr<Object> DecodeMaterial(Bytes&& bytes, const AssetDecodeContext& ctx) {
    Json j;
    try {
        j = Json::parse(View(bytes));
    } catch (const std::exception& e) {
        Fail(ctx, std::string("invalid material JSON (") + e.what() + ")");
        return nullptr;
    }
    if (!j.is_object()) {
        Fail(ctx, "a material must be a JSON object");
        return nullptr;
    }
    auto m = std::make_unique<Material>(j.value("shader", std::string("Standard")));
    if (j.contains("renderQueue") && j["renderQueue"].is_number_integer()) m->renderQueue = j["renderQueue"].get<int>();
    if (auto it = j.find("colors"); it != j.end() && it->is_object())
        for (auto& [k, v] : it->items()) {
            float c[4] = {0, 0, 0, 1};
            if (Floats(v, c, 4)) m->SetColor(k, Color(c[0], c[1], c[2], c[3]));
            else Fail(ctx, "colour " + k + " must be [r, g, b, a]");
        }
    if (auto it = j.find("floats"); it != j.end() && it->is_object())
        for (auto& [k, v] : it->items()) {
            if (v.is_number()) m->SetFloat(k, v.get<float>());
            else Fail(ctx, "float " + k + " must be a number");
        }
    if (auto it = j.find("vectors"); it != j.end() && it->is_object())
        for (auto& [k, v] : it->items()) {
            float f[4] = {0, 0, 0, 0};
            if (Floats(v, f, 4)) m->SetVector(k, Vector4(f[0], f[1], f[2], f[3]));
            else Fail(ctx, "vector " + k + " must be [x, y, z, w]");
        }
    if (auto it = j.find("textures"); it != j.end() && it->is_object())
        for (auto& [k, v] : it->items()) {
            auto* t = dynamic_cast<Texture*>(RefAsset(v));
            if (!t) Fail(ctx, "texture " + k + " is not loaded");
            m->SetTexture(k, t);
        }
    return m;
}

std::unique_ptr<Object> DecodeSprite(Bytes&& bytes, const AssetDecodeContext& ctx) {
    Json j;
    try {
        j = Json::parse(View(bytes));
    } catch (const std::exception& e) {
        Fail(ctx, std::string("invalid sprite JSON (") + e.what() + ")");
        return nullptr;
    }
    auto* tex = j.is_object() && j.contains("texture") ? dynamic_cast<Texture2D*>(RefAsset(j["texture"])) : nullptr;
    if (!tex) {
        Fail(ctx, "the sprite's texture is not loaded");
        return nullptr;
    }
    float r[4] = {0, 0, float(tex->width()), float(tex->height())}, pv[2] = {0.5f, 0.5f}, b[4] = {0, 0, 0, 0};
    if (j.contains("rect") && !Floats(j["rect"], r, 4)) Fail(ctx, "\"rect\" must be [x, y, width, height]");
    if (j.contains("pivot") && !Floats(j["pivot"], pv, 2)) Fail(ctx, "\"pivot\" must be [x, y]");
    if (j.contains("border") && !Floats(j["border"], b, 4)) Fail(ctx, "\"border\" must be [left, bottom, right, top]");
    float ppu = j.value("pixelsPerUnit", 100.0f);
    return Sprite::Create(tex, Rect(r[0], r[1], r[2], r[3]), Vector2(pv[0], pv[1]), ppu, Vector4(b[0], b[1], b[2], b[3]));
}

}  // namespace

std::unique_ptr<Object> DecodeAssetFile(const std::string& type, Bytes&& bytes, const std::string& path);

void RegisterBuiltinAssetDecoders() {
    AssetDecoders::Register("TextAsset", [](Bytes&& bytes, const AssetDecodeContext&) -> std::unique_ptr<Object> {
        return std::make_unique<TextAsset>(std::move(bytes));
    });
    AssetDecoders::Register("AssetBundleManifest", [](Bytes&& bytes, const AssetDecodeContext& ctx) -> std::unique_ptr<Object> {
        std::string err;
        auto m = AssetBundleManifest::Parse(View(bytes), &err);
        if (!m) {
            Fail(ctx, "invalid manifest (" + err + ")");
            return nullptr;
        }
        return std::make_unique<AssetBundleManifest>(std::move(*m));
    });
    AssetDecoders::Register("Prefab", [](Bytes&& bytes, const AssetDecodeContext& ctx) -> std::unique_ptr<Object> {
        std::string err;
        auto p = Prefab::Parse(View(bytes), ShortPath(ctx.assetPath), &err);
        if (!p) Fail(ctx, "invalid template (" + err + ")");
        return p;
    });
    AssetDecoders::Register("Texture2D", [](Bytes&& bytes, const AssetDecodeContext& ctx) -> std::unique_ptr<Object> {
        std::string err;
        auto t = Texture2D::FromPNG(bytes, &err);
        if (!t) Fail(ctx, "invalid PNG (" + err + ")");
        return t;
    });
    AssetDecoders::Register("Sprite", DecodeSprite);
    RegisterAnimAssetDecoders();
    AssetDecoders::Register("Material", DecodeMaterial);
    AssetDecoders::Register("Mesh", [](Bytes&& bytes, const AssetDecodeContext& ctx) -> std::unique_ptr<Object> {
        std::string err;
        auto m = Mesh::FromObj(View(bytes), &err);
        if (!m) Fail(ctx, "invalid OBJ mesh (" + err + ")");
        return m;
    });
    AssetDecoders::Register("AudioClip", [](Bytes&& bytes, const AssetDecodeContext& ctx) -> std::unique_ptr<Object> {
        std::string err;
        auto c = AudioClip::FromEncoded(std::move(bytes), {}, &err);
        if (!c) Fail(ctx, "invalid sound file (" + err + ")");
        return c;
    });
}

std::unique_ptr<Object> DecodeAssetFile(const std::string& type, Bytes&& bytes, const std::string& path) {
    const AssetDecoder* d = AssetDecoders::Find(type);
    if (!d) return nullptr;
    std::string label = "built-in";
    AssetDecodeContext ctx{path, label, nullptr};
    return (*d)(std::move(bytes), ctx);
}

}  // namespace engine
