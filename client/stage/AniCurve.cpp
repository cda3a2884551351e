/*
 * Builds curve assets from JSON, writes them back and registers the decoder that the asset loader
 * uses for them. The decoder parses the bytes and hands the document to FromJson, which keeps the
 * good entries and reports the bad ones through the error function. Objects made by scripts come
 * from Create instead, which tracks them in a list and deletes them on a world reset, while
 * FromJson hands ownership to its caller.
 */
#include "stage/AniCurve.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetPaths.h"
#include "engine/core/Debug.h"
#include "engine/core/PlayerLoop.h"

namespace client {

using namespace engine;
using Json = nlohmann::ordered_json;

AniCurve::~AniCurve() = default;

AniCurve* AniCurve::Create(std::string name) {
    // Kept until the world resets (or the script destroys it).
    static auto* made = [] {
        auto* list = new std::vector<Ref<AniCurve>>();
        PlayerLoop::onReset().Add([list] {
            // An entry whose object a script has already destroyed gives null here, and deleting
            // null does nothing.
            for (auto& r : *list) delete r.get();
            list->clear();
        });
        return list;
    }();
    // Drops entries for objects already destroyed, so the list does not grow with every curve a
    // script makes and discards.
    std::erase_if(*made, [](const Ref<AniCurve>& r) { return !r; });
    auto* c = new AniCurve(std::move(name));
    made->emplace_back(c);
    return c;
}

// Returns null only when the document is not an object. A list that is missing or not an array
// stays empty without an error.
std::unique_ptr<AniCurve> AniCurve::FromJson(const Json& j, std::string name, const ErrorFn& error) {
    if (!j.is_object()) {
        error("", "a curve asset must be a JSON object");
        return nullptr;
    }
    auto a = std::make_unique<AniCurve>(std::move(name));
    if (auto it = j.find("curves"); it != j.end() && it->is_array())
        for (size_t i = 0; i < it->size(); ++i) {
            std::string field = "curves[" + std::to_string(i) + "]";
            AnimationCurve c;
            if (ReadAnimationCurve((*it)[i], c, [&](const std::string& f, const std::string& m) {
                    // Puts the entry's place before the reader's field name, so a problem in the
                    // third curve is reported under "curves[2].".
                    error(field + "." + f, m);
                }))
                a->curves.push_back(std::move(c));
        }
    if (auto it = j.find("path"); it != j.end() && it->is_array())
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& p = (*it)[i];
            AniPath path;
            // The contains test must come before p["wps"]: reading a missing key of a const JSON
            // object is undefined behaviour.
            bool ok = p.is_object() && p.contains("wps") && p["wps"].is_array();
            for (size_t k = 0; ok && k < p["wps"].size(); ++k) {
                const Json& w = p["wps"][k];
                // One bad waypoint drops the whole path. In {"wps": [[0,0,0],[1,2]]} the second
                // point has two numbers, so the loop stops and nothing is added; later paths then
                // move down one index.
                ok =
                    w.is_array() && w.size() == 3 && w[0].is_number() && w[1].is_number() && w[2].is_number();
                if (ok) path.wps.emplace_back(w[0].get<float>(), w[1].get<float>(), w[2].get<float>());
            }
            if (ok)
                a->path.push_back(std::move(path));
            else
                error("path[" + std::to_string(i) + "]", "must be {\"wps\": [[x, y, z], ...]}");
        }
    return a;
}

std::string AniCurve::ToJson() const {
    Json j;
    // Starting from array() writes an empty list as [] and not as null.
    j["curves"] = Json::array();
    for (auto& c : curves) {
        Json keys = Json::array();
        for (auto& k : c.keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
        j["curves"].push_back(keys);
    }
    j["path"] = Json::array();
    for (auto& p : path) {
        Json wps = Json::array();
        for (auto& w : p.wps) wps.push_back({w.x, w.y, w.z});
        // The inner pair starts with a string, so the braces build the object {"wps": [...]} and
        // not a nested array.
        j["path"].push_back({{"wps", wps}});
    }
    return j.dump();
}

namespace {
[[maybe_unused]] const bool kDecoderRegistered = [] {
    AssetDecoders::Register(
        "AniCurve", [](Bytes&& bytes, const AssetDecodeContext& ctx) -> std::unique_ptr<Object> {
            std::string path = ctx.assetPath;
            if (path.rfind(assets::kAssetsRoot, 0) == 0)
                path = path.substr(std::string(assets::kAssetsRoot).size());
            auto error = [&](const std::string& field, const std::string& msg) {
                Debug::LogError("Asset " + path + " (" + ctx.bundleLabel +
                                "): " + (field.empty() ? "" : field + ": ") + msg);
            };
            try {
                // The object is named after the file without folder or extension:
                // "stage/jump.anicurve" gives "jump".
                return AniCurve::FromJson(Json::parse(bytes.begin(), bytes.end()),
                                          std::filesystem::path(path).stem().string(), error);
            } catch (const std::exception& e) {
                error("", std::string("invalid curve asset JSON (") + e.what() + ")");
                return nullptr;
            }
        });
    return true;
}();
}  // namespace

}  // namespace client
