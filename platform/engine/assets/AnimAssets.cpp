/*
 * Decodes JSON asset bytes into animation clips, animator controllers, skeletons and particle
 * systems, and registers the template fields of the matching components. The decoders share one
 * path: ParseAsset yields a document or the decode ends with null, then the type's own reader
 * takes the fields and reports problems through the callback from FieldErrors. References to other
 * assets are resolved while the decode is still running, so a controller can pull in its clips.
 * The two registration functions just fill registries; the lambdas they store run later.
 */
#include "engine/assets/AnimAssets.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationBinding.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LookAtConstraint.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/ComponentFields.h"
#include "engine/core/Debug.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

// Cuts the assets root off for error lines: "Assets/AssetsPackage/Anim/run.anim" becomes
// "Anim/run.anim". With position 0, rfind can match just at the start, so a path without that
// prefix comes back unchanged.
std::string ShortPath(const std::string& p) {
    std::string root = assets::kAssetsRoot;
    return p.rfind(root, 0) == 0 ? p.substr(root.size()) : p;
}

// Parses the document; none (after one error line naming the asset) when it is no JSON.
std::optional<Json> ParseAsset(const Bytes& bytes, const AssetDecodeContext& ctx, const char* what) {
    try {
        // Empty bytes are no JSON either: parse throws and the handler turns that into none.
        return Json::parse(bytes.begin(), bytes.end());
    } catch (const std::exception& e) {
        Debug::LogError("Asset " + ShortPath(ctx.assetPath) + " (" + ctx.bundleLabel + "): invalid " + what +
                        " JSON (" + e.what() + ")");
        return std::nullopt;
    }
}

// One error line per problem: "Asset <path> (<package>): <field>: <message>".
auto FieldErrors(const AssetDecodeContext& ctx) {
    // Path and label are captured as copies because the context holds references; the callback
    // stays valid after the decode has ended.
    return [path = ShortPath(ctx.assetPath), label = ctx.bundleLabel](const std::string& field,
                                                                      const std::string& msg) {
        Debug::LogError("Asset " + path + " (" + label + "): " + (field.empty() ? "" : field + ": ") + msg);
    };
}

// Gives the object's name, without folder and last extension: "Anim/run.fast.anim" gives
// "run.fast".
std::string Stem(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

}  // namespace

void RegisterAnimAssetDecoders() {
    AssetDecoders::Register("AnimationClip",
                            [](Bytes&& bytes, const AssetDecodeContext& ctx) -> std::unique_ptr<Object> {
                                auto j = ParseAsset(bytes, ctx, "clip");
                                if (!j) return nullptr;
                                return AnimationClip::FromJson(*j, Stem(ctx.assetPath), FieldErrors(ctx));
                            });
    AssetDecoders::Register(
        "AnimatorController", [](Bytes&& bytes, const AssetDecodeContext& ctx) -> std::unique_ptr<Object> {
            auto j = ParseAsset(bytes, ctx, "controller");
            if (!j) return nullptr;
            // Resolving a clip may decode it on the spot. A missing asset and an asset of another
            // type both give null, since dynamic_cast passes null through.
            auto clips = [](const std::string& path) {
                return dynamic_cast<AnimationClip*>(assets::ResolveAsset(path));
            };
            return AnimatorController::FromJson(*j, Stem(ctx.assetPath), clips, FieldErrors(ctx));
        });
    AssetDecoders::Register("SkeletonData",
                            [](Bytes&& bytes, const AssetDecodeContext& ctx) -> std::unique_ptr<Object> {
                                auto j = ParseAsset(bytes, ctx, "skeleton");
                                if (!j) return nullptr;
                                auto error = FieldErrors(ctx);
                                auto texture = [](const std::string& path) {
                                    return dynamic_cast<Texture2D*>(assets::ResolveAsset(path));
                                };
                                return SkeletonData::FromJson(*j, Stem(ctx.assetPath), texture, error);
                            });
    AssetDecoders::Register(
        "ParticleSystemAsset", [](Bytes&& bytes, const AssetDecodeContext& ctx) -> std::unique_ptr<Object> {
            auto j = ParseAsset(bytes, ctx, "particle system");
            if (!j) return nullptr;
            auto asset = std::make_unique<ParticleSystemAsset>(Stem(ctx.assetPath));
            auto error = FieldErrors(ctx);
            // Reported field problems do not stop the decode; the asset is returned all the same.
            asset->settings.ReadJson(*j, error);
            if (j->is_object())
                if (auto it = j->find("material"); it != j->end() && !it->is_null()) {
                    // An absent or null material is accepted silently. The tests run left to
                    // right, so "asset" is read once it is known to exist and to be a string. For
                    // "material": "Fx/a.mat" the chain stops at is_object, the error is logged and
                    // the asset is returned with a null material.
                    auto* m =
                        it->is_object() && it->contains("asset") && (*it)["asset"].is_string()
                            ? dynamic_cast<Material*>(assets::ResolveAsset((*it)["asset"].get<std::string>()))
                            : nullptr;
                    if (!m) error("material", "must be {\"asset\": path} of a loaded material");
                    asset->material = m;
                }
            return asset;
        });
}

void RegisterAnimComponents() {
    EnumNames::Register(kWrapModeNames);
    // Template-only names on top of the descriptions: "controller" (a short name of
    // runtimeAnimatorController) and "clips" (the whole list; scripts use AddClip).
    ComponentRegistry::Register<Animator>().Describe<Animator>().Property(
        "controller", &Animator::SetRuntimeAnimatorController);
    ComponentRegistry::Register<Animation>().Describe<Animation>().Property("clips", &Animation::SetClips);
    ComponentRegistry::Register<AnimationEventListener>().Describe<AnimationEventListener>();
    ComponentRegistry::Register<LookAtConstraint>().Describe<LookAtConstraint>();
    ComponentRegistry::Register<SkeletonAnimation>().Describe<SkeletonAnimation>();
    // Particle systems: "settings" takes a ".particles" asset; the module keys ("main",
    // "emission", ...) set or override settings inline, in the asset's format.
    auto inline_ = [](const char* key) {
        return [key = std::string(key)](Component& c, const TemplateJson& v, const TemplateContext& ctx) {
            // Puts the value back under its key so that the asset format's reader can take it: for
            // "main" with value v, ReadJson sees {"main": v}.
            Json j = Json::object();
            j[key] = v;
            // The cast is unchecked; it holds because these handlers are attached to the
            // ParticleSystem registration below and to no other.
            static_cast<ParticleSystem&>(c).ReadJson(j,
                                                     [&](const std::string& field, const std::string& msg) {
                                                         ctx.Error("ParticleSystem " + field + ": " + msg);
                                                     });
            return true;
        };
    };
    auto b = ComponentRegistry::Register<ParticleSystem>();
    b.Describe<ParticleSystem>().Property("settings", &ParticleSystem::SetSettings);
    for (const char* key :
         {"main", "emission", "shape", "colorOverLifetime", "sizeOverLifetime", "rotationOverLifetime",
          "randomSeed", "useAutoRandomSeed", "renderMode", "lengthScale"})
        b.Custom(key, inline_(key));
}

}  // namespace engine
