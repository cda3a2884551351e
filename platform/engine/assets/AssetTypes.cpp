// The decoders of the engine's asset types (see AssetBundle.h and PackageFormat.h).
#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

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

// The view only borrows the bytes, so it must be used up before they are moved or freed. Parsers
// that read from it therefore run while the decoder still holds the data.
std::string_view View(const Bytes& b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// "Assets/AssetsPackage/UI/a.prefab" -> "UI/a.prefab"
std::string ShortPath(const std::string& p) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. A path outside the root comes back whole.
    std::string root = assets::kAssetsRoot;
    return p.rfind(root, 0) == 0 ? p.substr(root.size()) : p;
}

// Only logs. The caller chooses between giving up with a null result and carrying on with a
// default.
void Fail(const AssetDecodeContext& ctx, const std::string& what) {
    Debug::LogError("Asset " + ShortPath(ctx.assetPath) + " (" + ctx.bundleLabel + "): " + what);
}

// Accepts n numbers or one fewer. With one fewer, the last slot keeps what the caller put there:
// [1, 0.5, 0] read into {0, 0, 0, 1} with n = 4 leaves the 1 as alpha. Callers that need the exact
// count must check the size themselves.
bool Floats(const Json& j, float* out, int n) {
    if (!j.is_array() || int(j.size()) < n - 1 || int(j.size()) > n) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        // Numbers before the bad element have already been written to `out` by now.
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

// The asset's text parsed as JSON; none after the line "invalid <what> JSON (<reason>)".
std::optional<Json> ParseJson(const Bytes& bytes, const AssetDecodeContext& ctx, const char* what) {
    // The parser throws on malformed text. Catching here turns that into one log line and an empty
    // result, so decoders need only test the optional.
    try {
        return Json::parse(View(bytes));
    } catch (const std::exception& e) {
        Fail(ctx, std::string("invalid ") + what + " JSON (" + e.what() + ")");
        return std::nullopt;
    }
}

// Null stands both for a value that is not {"asset": path} and for a path that does not resolve.
// Callers can dynamic_cast the result directly, as casting null gives null again.
Object* RefAsset(const Json& j) {
    if (j.is_object() && j.contains("asset") && j["asset"].is_string())
        return assets::ResolveAsset(j["asset"].get<std::string>());
    return nullptr;
}

// Unparsable text or a root that is not an object gives no material. A bad colour, float or vector
// is logged and skipped by itself, so the rest of the material still loads.
std::unique_ptr<Object> DecodeMaterial(Bytes&& bytes, const AssetDecodeContext& ctx) {
    std::optional<Json> parsed = ParseJson(bytes, ctx, "material");
    if (!parsed) return nullptr;
    Json& j = *parsed;
    if (!j.is_object()) {
        Fail(ctx, "a material must be a JSON object");
        return nullptr;
    }
    auto m = std::make_unique<Material>(j.value("shader", std::string("Standard")));
    // Without an integer here the material keeps the queue it was constructed with, and nothing is
    // logged.
    if (j.contains("renderQueue") && j["renderQueue"].is_number_integer())
        m->renderQueue = j["renderQueue"].get<int>();
    if (auto it = j.find("colors"); it != j.end() && it->is_object())
        for (auto& [k, v] : it->items()) {
            // Alpha is preset to 1 because Floats lets the fourth number be left out: [1, 0, 0]
            // becomes opaque red.
            float c[4] = {0, 0, 0, 1};
            if (Floats(v, c, 4))
                m->SetColor(k, Color(c[0], c[1], c[2], c[3]));
            else
                Fail(ctx, "colour " + k + " must be [r, g, b, a]");
        }
    if (auto it = j.find("floats"); it != j.end() && it->is_object())
        for (auto& [k, v] : it->items()) {
            if (v.is_number())
                m->SetFloat(k, v.get<float>());
            else
                Fail(ctx, "float " + k + " must be a number");
        }
    if (auto it = j.find("vectors"); it != j.end() && it->is_object())
        for (auto& [k, v] : it->items()) {
            // Here the preset for a missing fourth number is 0, so [1, 2, 3] gets w = 0.
            float f[4] = {0, 0, 0, 0};
            if (Floats(v, f, 4))
                m->SetVector(k, Vector4(f[0], f[1], f[2], f[3]));
            else
                Fail(ctx, "vector " + k + " must be [x, y, z, w]");
        }
    if (auto it = j.find("textures"); it != j.end() && it->is_object())
        for (auto& [k, v] : it->items()) {
            auto* t = dynamic_cast<Texture*>(RefAsset(v));
            // A reference that fails is reported, but the null is still passed to SetTexture and
            // the material is kept.
            if (!t) Fail(ctx, "texture " + k + " is not loaded");
            m->SetTexture(k, t);
        }
    return m;
}

std::unique_ptr<Object> DecodeSprite(Bytes&& bytes, const AssetDecodeContext& ctx) {
    std::optional<Json> parsed = ParseJson(bytes, ctx, "sprite");
    if (!parsed) return nullptr;
    Json& j = *parsed;
    // Only a Texture2D will do, since the default rectangle below needs its width and height.
    // Without one the sprite is given up, unlike a material with a missing texture.
    auto* tex =
        j.is_object() && j.contains("texture") ? dynamic_cast<Texture2D*>(RefAsset(j["texture"])) : nullptr;
    if (!tex) {
        Fail(ctx, "the sprite's texture is not loaded");
        return nullptr;
    }
    // Defaults for absent keys: the whole texture, the pivot in the middle and no border. A 64 by
    // 32 texture starts with the rect [0, 0, 64, 32].
    float r[4] = {0, 0, float(tex->width()), float(tex->height())}, pv[2] = {0.5f, 0.5f}, b[4] = {0, 0, 0, 0};
    // A malformed rect, pivot or border is logged and the sprite is still created.
    if (j.contains("rect") && !Floats(j["rect"], r, 4)) Fail(ctx, "\"rect\" must be [x, y, width, height]");
    if (j.contains("pivot") && !Floats(j["pivot"], pv, 2)) Fail(ctx, "\"pivot\" must be [x, y]");
    if (j.contains("border") && !Floats(j["border"], b, 4))
        Fail(ctx, "\"border\" must be [left, bottom, right, top]");
    float ppu = j.value("pixelsPerUnit", 100.0f);
    return Sprite::Create(tex, Rect(r[0], r[1], r[2], r[3]), Vector2(pv[0], pv[1]), ppu,
                          Vector4(b[0], b[1], b[2], b[3]));
}

// A skinned mesh (docs/content.md "SkinnedMesh"): geometry, bind poses and up to four
// weights per vertex. Weights that do not sum to 1 are scaled to 1 (one error line).
std::unique_ptr<Object> DecodeSkinnedMesh(Bytes&& bytes, const AssetDecodeContext& ctx) {
    // The order of the steps matters. The vertices fix the count n that the other vertex arrays,
    // the triangle indices and the weights are checked against, and the bind poses must be in
    // place before the weights, whose bone numbers index them.
    std::optional<Json> parsed = ParseJson(bytes, ctx, "skinned mesh");
    if (!parsed) return nullptr;
    Json& j = *parsed;
    if (!j.is_object() || !j.contains("vertices") || !j["vertices"].is_array()) {
        Fail(ctx, "a skinned mesh needs \"vertices\"");
        return nullptr;
    }
    // Named after the file without its folder and last extension: "Assets/Chars/hero.mesh" gives
    // "hero".
    auto m = std::make_unique<Mesh>(std::filesystem::path(ctx.assetPath).stem().string());
    // Lets each check log and leave in one statement; the half-filled mesh is freed with its
    // unique_ptr.
    auto fail = [&](const std::string& what) -> std::unique_ptr<Object> {
        Fail(ctx, what);
        return nullptr;
    };
    // An absent key counts as success and leaves `out` empty, so optional arrays need no test of
    // their own. The element type of `out` decides which constructor receives the n numbers.
    auto vectors = [&](const char* key, auto& out, int n) {
        if (!j.contains(key)) return true;
        if (!j[key].is_array()) return false;
        for (auto& v : j[key]) {
            float f[4] = {0, 0, 0, 0};
            // The size is compared as well because Floats alone would pass a list one number
            // short, such as [1, 2] for a normal.
            if (!Floats(v, f, n) || v.size() != size_t(n)) return false;
            using V = typename std::decay_t<decltype(out)>::value_type;
            if constexpr (std::is_same_v<V, Vector3>)
                out.emplace_back(f[0], f[1], f[2]);
            else if constexpr (std::is_same_v<V, Vector2>)
                out.emplace_back(f[0], f[1]);
            else
                out.emplace_back(f[0], f[1], f[2], f[3]);
        }
        return true;
    };
    if (!vectors("vertices", m->vertices, 3)) return fail("\"vertices\" must be [x, y, z] each");
    size_t n = m->vertices.size();
    // An empty list is treated like an absent one; any other length must match the vertices. The
    // same rule holds for uv, colors, tangents and uv2.
    if (!vectors("normals", m->normals, 3) || (!m->normals.empty() && m->normals.size() != n))
        return fail("\"normals\" must be [x, y, z], one per vertex");
    if (!vectors("uv", m->uv, 2) || (!m->uv.empty() && m->uv.size() != n))
        return fail("\"uv\" must be [u, v], one per vertex");
    if (!vectors("colors", m->colors, 4) || (!m->colors.empty() && m->colors.size() != n))
        return fail("\"colors\" must be [r, g, b, a], one per vertex");
    if (!vectors("tangents", m->tangents, 4) || (!m->tangents.empty() && m->tangents.size() != n))
        return fail("\"tangents\" must be [x, y, z, w], one per vertex");
    if (!vectors("uv2", m->uv2, 2) || (!m->uv2.empty() && m->uv2.size() != n))
        return fail("\"uv2\" must be [u, v], one per vertex");
    // Without "submeshes", the flat "triangles" list is wrapped as the only sub-mesh. If both are
    // absent this gives one empty sub-mesh, which passes the checks below.
    Json subs = j.contains("submeshes") ? j["submeshes"] : Json::array({j.value("triangles", Json::array())});
    if (!subs.is_array() || subs.empty()) return fail("\"submeshes\" must be lists of vertex indices");
    for (size_t s = 0; s < subs.size(); ++s) {
        std::vector<int> tris;
        if (!subs[s].is_array() || subs[s].size() % 3)
            return fail("sub-mesh " + std::to_string(s) + ": three indices per triangle");
        for (auto& i : subs[s]) {
            // Compared as 64-bit before narrowing to int. Otherwise an index such as 4294967296
            // could wrap to 0 and pass as valid.
            if (!i.is_number_integer() || i.get<int64_t>() < 0 || i.get<int64_t>() >= int64_t(n))
                return fail("sub-mesh " + std::to_string(s) + ": vertex index out of range");
            tris.push_back(i.get<int>());
        }
        // The position in the list becomes the sub-mesh number.
        m->SetTriangles(std::move(tris), int(s));
    }
    if (j.contains("bindposes")) {
        if (!j["bindposes"].is_array()) return fail("\"bindposes\" must be a list");
        for (auto& b : j["bindposes"]) {
            float f[16];
            // Sizes are tested first because Floats would also take 2 or 15 numbers. The short
            // form moves by the negated bone position: a bone at [0, 1, 0] gives a translation of
            // (0, -1, 0), which brings a vertex at the bone to the origin.
            if (b.is_array() && b.size() == 3 && Floats(b, f, 3)) {
                m->bindposes.push_back(glm::translate(Matrix4x4(1.0f), -Vector3(f[0], f[1], f[2])));
            } else if (b.is_array() && b.size() == 16 && Floats(b, f, 16)) {
                Matrix4x4 mat;
                // glm indexes the column first, so numbers 12 to 14 of the list land in mat[3],
                // the translation column.
                for (int c = 0; c < 4; ++c)
                    for (int r = 0; r < 4; ++r) mat[c][r] = f[c * 4 + r];
                m->bindposes.push_back(mat);
            } else {
                return fail(
                    "a bind pose is [x, y, z] (the bone's position) or 16 numbers (column by column)");
            }
        }
    }
    if (j.contains("weights")) {
        const Json& w = j["weights"];
        if (!w.is_array() || w.size() != n) return fail("\"weights\" must hold one list per vertex");
        int unnormalised = 0, first = -1;
        for (size_t v = 0; v < n; ++v) {
            // Each vertex has a flat list that alternates bone and weight: [0, 0.75, 1, 0.25]
            // means bone 0 at 0.75 and bone 1 at 0.25.
            std::vector<std::pair<float, int>> pairs;  // (weight, bone)
            if (!w[v].is_array() || w[v].size() % 2)
                return fail("weights[" + std::to_string(v) + "] must be bone, weight pairs");
            for (size_t k = 0; k + 1 < w[v].size(); k += 2) {
                if (!w[v][k].is_number_integer() || !w[v][k + 1].is_number())
                    return fail("weights[" + std::to_string(v) + "] must be bone, weight pairs");
                int bone = w[v][k].get<int>();
                float weight = w[v][k + 1].get<float>();
                // Bones are checked even when their weight is 0, so a mesh with any weight pair
                // needs bind poses.
                if (bone < 0 || size_t(bone) >= m->bindposes.size())
                    return fail("weights[" + std::to_string(v) + "]: bone " + std::to_string(bone) +
                                " has no bind pose");
                // Zero and negative weights are dropped here, which keeps the sum below positive
                // whenever a pair is left.
                if (weight > 0) pairs.emplace_back(weight, bone);
            }
            // Largest first, so that cutting the list to four drops the least influential bones.
            std::sort(pairs.begin(), pairs.end(), [](auto& a, auto& b) { return a.first > b.first; });
            if (pairs.size() > 4) pairs.resize(4);
            // Summed after the cut, so the kept weights add up to 1 again: 0.6 and 0.6 become 0.5
            // and 0.5.
            float sum = 0;
            for (auto& p : pairs) sum += p.first;
            BoneWeight bw;
            if (pairs.empty()) {
                // With no positive weight left, the first slot takes the full weight, and its bone
                // index stays as BoneWeight initialises it.
                bw.weight[0] = 1;
            } else {
                for (size_t k = 0; k < pairs.size(); ++k)
                    bw.boneIndex[k] = pairs[k].second, bw.weight[k] = pairs[k].first / sum;
            }
            // The tolerance lets rounded decimals through: three weights of 0.3333 add up to
            // 0.9999. A list longer than 8 holds more than four pairs. Only the first vertex and
            // the count are kept, so a bad mesh logs one line rather than one per vertex.
            if (pairs.empty() || std::abs(sum - 1) > 1e-3f || w[v].size() > 8) {
                if (first < 0) first = int(v);
                ++unnormalised;
            }
            m->boneWeights.push_back(bw);
        }
        if (unnormalised)
            Fail(ctx, "weights[" + std::to_string(first) + "]: the weights of " +
                          std::to_string(unnormalised) +
                          " vertices do not sum to 1 (or are more than four); they were scaled to 1");
    }
    // Runs last because it needs the final vertices and triangles; normals from the file are left
    // alone.
    if (m->normals.empty()) m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

}  // namespace

std::unique_ptr<Object> DecodeAssetFile(const std::string& type, Bytes&& bytes, const std::string& path);

// Ties each type name to a decoder; DecodeAssetFile looks decoders up by these names. Apart from
// TextAsset, which takes any bytes, the lambdas here log the parser's reason through Fail and
// return null when parsing fails.
void RegisterBuiltinAssetDecoders() {
    AssetDecoders::Register("TextAsset",
                            [](Bytes&& bytes, const AssetDecodeContext&) -> std::unique_ptr<Object> {
                                return std::make_unique<TextAsset>(std::move(bytes));
                            });
    AssetDecoders::Register("AssetBundleManifest",
                            [](Bytes&& bytes, const AssetDecodeContext& ctx) -> std::unique_ptr<Object> {
                                std::string err;
                                auto m = AssetBundleManifest::Parse(View(bytes), &err);
                                if (!m) {
                                    Fail(ctx, "invalid manifest (" + err + ")");
                                    return nullptr;
                                }
                                return std::make_unique<AssetBundleManifest>(std::move(*m));
                            });
    AssetDecoders::Register("Prefab",
                            [](Bytes&& bytes, const AssetDecodeContext& ctx) -> std::unique_ptr<Object> {
                                std::string err;
                                auto p = Prefab::Parse(View(bytes), ShortPath(ctx.assetPath), &err);
                                if (!p) Fail(ctx, "invalid template (" + err + ")");
                                return p;
                            });
    AssetDecoders::Register("Texture2D",
                            [](Bytes&& bytes, const AssetDecodeContext& ctx) -> std::unique_ptr<Object> {
                                std::string err;
                                // The bytes are handed over here, not viewed, so nothing in this
                                // decoder may read them afterwards.
                                auto t = Texture2D::FromPNGOnDemand(std::move(bytes), &err);
                                if (!t) Fail(ctx, "invalid PNG (" + err + ")");
                                return t;
                            });
    AssetDecoders::Register("Sprite", DecodeSprite);
    RegisterAnimAssetDecoders();
    AssetDecoders::Register("Material", DecodeMaterial);
    AssetDecoders::Register("Mesh",
                            [](Bytes&& bytes, const AssetDecodeContext& ctx) -> std::unique_ptr<Object> {
                                std::string err;
                                auto m = Mesh::FromObj(View(bytes), &err);
                                if (!m) Fail(ctx, "invalid OBJ mesh (" + err + ")");
                                return m;
                            });
    AssetDecoders::Register("SkinnedMesh", DecodeSkinnedMesh);
    AssetDecoders::Register("AudioClip",
                            [](Bytes&& bytes, const AssetDecodeContext& ctx) -> std::unique_ptr<Object> {
                                std::string err;
                                auto c = AudioClip::FromEncoded(std::move(bytes), {}, &err);
                                if (!c) Fail(ctx, "invalid sound file (" + err + ")");
                                return c;
                            });
}

// Decodes one file by type name, without a bundle. An unknown type gives null with no log line; a
// decoder that fails does its own logging.
std::unique_ptr<Object> DecodeAssetFile(const std::string& type, Bytes&& bytes, const std::string& path) {
    const AssetDecoder* d = AssetDecoders::Find(type);
    if (!d) return nullptr;
    // Takes the place of the bundle's name in error lines, as in "Asset UI/a.png (built-in):
    // invalid PNG (...)".
    std::string label = "built-in";
    AssetDecodeContext ctx{path, label, nullptr};
    return (*d)(std::move(bytes), ctx);
}

}  // namespace engine
