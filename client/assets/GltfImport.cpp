/*
 * Converts a glTF model, text or binary, into engine assets: a prefab of the node tree plus the
 * meshes, materials, textures and animation clips it refers to. ImportGltf first checks the raw
 * document, then lets tinygltf load it with LoadImage vetting the images, and finally runs
 * Importer, which draws its numbers from the buffers through Reader. Importer walks the nodes
 * twice: Place gives each node its name and path, and Fill adds the components, since skins and
 * clips refer to nodes by path. Checks stop the import by throwing through Fail, and ImportGltf
 * turns what was thrown into the error text of its result.
 */
#include "assets/GltfImport.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/assets/AssetPaths.h"
#include "engine/core/Math.h"
#include "engine/platform/FileUtil.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"

namespace client {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {

// glTF is right-handed (+Y up, -Z forward for cameras and lights); the engine is left-handed
// (+Z forward). Everything is mirrored through the XY plane: z is negated in positions,
// normals and tangents (whose w flips with the mirror), rotations become (-x, -y, z, w),
// matrices S M S with S = diag(1, 1, -1), and triangles are wound the other way. Texture
// coordinates turn upside down (v = 1 - v): glTF's v runs down the image, the engine's up.

struct ImportError {
    // The field locates the trouble in the document, for example
    // "meshes[0].primitives[1].indices", and ImportGltf joins both parts with a colon. The type
    // isn't derived from std::exception, so the handler for JSON errors in ParseDocument lets it
    // through.
    std::string field, message;
};
// ParseDocument depends on the noreturn attribute: its last path ends in this call and returns no
// value.
[[noreturn]] void Fail(std::string field, std::string message) {
    throw ImportError{std::move(field), std::move(message)};
}

std::string Idx(const char* what, size_t i) {
    return std::string(what) + "[" + std::to_string(i) + "]";
}

// A float as the shortest text that reads back to the same float, as a JSON number.
double D(float f) {
    // JSON has no way to write infinity or NaN, so both become 0 here.
    if (!std::isfinite(f) || f == 0) return 0.0;  // no "-0"

    // Widening 0.1f to double directly would print as 0.10000000149011612. Going through the
    // shortest float text gives the double 0.1, which prints as 0.1.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}
// Gives the same digits as D but appends them straight to the text, so that MeshJson needs no JSON
// tree for its long vertex lists.
void Num(std::string& out, float f) {
    if (!std::isfinite(f) || f == 0) f = 0;  // no "-0"
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    out.append(buf, r.ptr);
}

Vector3 MirrorPoint(Vector3 v) {
    return {v.x, v.y, -v.z};
}
// Takes the parts in glTF's order x, y, z, w, whereas the Quaternion constructor wants w first.
// The result is normalised, which the spline samples of RotationCurves need, and a zero or
// non-finite quaternion becomes the identity instead of a division by nothing.
Quaternion MirrorRotation(float x, float y, float z, float w) {
    Quaternion q(w, -x, -y, z);
    float l = glm::length(q);
    return std::isfinite(l) && l > 1e-6f ? q / l : Quaternion(1, 0, 0, 0);
}
engine::Matrix4x4 MirrorMatrix(engine::Matrix4x4 m) {
    // Indices are column, then row. An element is negated when exactly one of them is 2: the z of
    // the translation, m[3][2], changes sign, while m[2][2] would change twice and so stays.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if ((c == 2) != (r == 2)) m[c][r] = -m[c][r];
    return m;
}

// A name usable as one segment of an asset path.
std::string SafeSegment(const std::string& name, const std::string& fallback) {
    std::string s;
    // Each byte is judged alone, so "Arm.L" becomes "Arm_L", and a letter of several bytes becomes
    // several underscores in the C locale. The fallback is used only for an empty name; a name of
    // nothing but odd characters stays a row of underscores.
    for (unsigned char c : name) s += std::isalnum(c) || c == '-' ? char(c) : '_';
    return s.empty() ? fallback : s;
}

// Unique names within one folder (compared without case, as package lookups fall back to).
class NameSet {
public:
    std::string Take(const std::string& want) {
        std::string name = want;
        // The insertion is both the test and the reservation, so a returned name is taken from
        // then on. Asking for "Box", "box" and "Box" in turn gives "Box", "box_2" and "Box_3": the
        // last try at "Box_2" meets the lower-case "box_2".
        for (int k = 2; !m_used.insert(Lower(name)).second; ++k) name = want + "_" + std::to_string(k);
        return name;
    }

private:
    static std::string Lower(std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    std::set<std::string> m_used;
};

std::string DecodeUri(const std::string& uri) {
    std::string out;
    for (size_t i = 0; i < uri.size(); ++i) {
        // A '%' without two hex digits after it stays as it is. Decoding runs once, so "%2520"
        // gives "%20" and not a space.
        if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
            out += char(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += uri[i];
        }
    }
    return out;
}

// Copies the bytes because the offset may not be aligned. The value is taken in the machine's byte
// order, which has to be little-endian as in the file, and the caller must have made sure that
// four bytes exist at the offset.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The JSON chunk of a binary glTF, after checking the header and the chunk sizes.
std::string GlbJson(const std::vector<uint8_t>& b) {
    // The 12-byte header holds magic, version and total length; the first chunk has its length at
    // 12, its type at 16 and its data from 20. Each check clears the way for the next read, so
    // their order matters: the size of 12 before the header fields, the length of 20 before the
    // chunk's own header.
    if (b.size() < 12)
        Fail("header", "the file has " + std::to_string(b.size()) + " bytes, less than the 12-byte header");
    if (std::memcmp(b.data(), "glTF", 4) != 0) Fail("header.magic", "not a binary glTF file");
    if (U32(b, 4) != 2) Fail("header.version", "version " + std::to_string(U32(b, 4)) + " is not glTF 2");
    const size_t length = U32(b, 8);
    // Bytes after the stated length are tolerated, but the chunk checks below measure against that
    // length and not against the size of the file.
    if (length > b.size())
        Fail("header.length", "the file is truncated: it has " + std::to_string(b.size()) + " of its " +
                                  std::to_string(length) + " bytes");
    if (length < 20) Fail("chunks[0]", "the JSON chunk is missing");
    // Held as size_t so that the sums below don't wrap at 32 bits on a 64-bit build when the file
    // states a huge length.
    const size_t jsonLength = U32(b, 12);
    if (U32(b, 16) != 0x4E4F534Au) Fail("chunks[0]", "the first chunk is not the JSON chunk");
    if (20 + jsonLength > length)
        Fail("chunks[0]", "the JSON chunk runs past the end of the file (truncated)");
    // Chunks start at multiples of four. A JSON chunk of 45 bytes is rounded up to 48, which puts
    // the next chunk header at byte 68. ImportGltf repeats this sum to look for the binary chunk,
    // so the two must stay alike.
    size_t next = 20 + ((jsonLength + 3) & ~size_t(3));
    if (next < length) {
        if (next + 8 > length) Fail("chunks[1]", "the chunk header is truncated");
        if (next + 8 + size_t(U32(b, next)) > length)
            Fail("chunks[1]", "the BIN chunk runs past the end of the file (truncated)");
    }
    return std::string(reinterpret_cast<const char*>(b.data()) + 20, jsonLength);
}

// Consulted only for extensions the document requires; one that is merely used passes unnoticed.
// Quantised meshes need no code of their own beyond the integer cases of Reader::Component, while
// the other three are read by MaterialAsset and Light.
bool Supported(const std::string& ext) {
    return ext == "KHR_materials_unlit" || ext == "KHR_lights_punctual" || ext == "KHR_mesh_quantization" ||
           ext == "KHR_materials_emissive_strength";
}

// The document, refused when it nests deeper than any model needs (before anything walks it).
Json ParseDocument(const std::string& text) {
    constexpr int kMaxJsonDepth = 64;
    try {
        // The callback runs during parsing, so a document that nests too deeply is given up on the
        // way and not after a whole tree was built. Returning true keeps the value just parsed.
        return Json::parse(text, [](int depth, Json::parse_event_t, Json&) {
            if (depth > kMaxJsonDepth)
                Fail("JSON",
                     "the document is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
            return true;
        });
    } catch (const Json::exception& e) {
        Fail("JSON", e.what());
    }
}

// Checks made on the document before the loader reads it, so that each names its field:
// the version, the required extensions, and the files a buffer or image names.
void CheckDocument(const Json& j, const fs::path& dir, bool binary, bool hasBin,
                   std::vector<std::string>& files) {
    if (!j.is_object()) Fail("JSON", "the document is no JSON object");
    auto asset = j.find("asset");
    if (asset == j.end() || !asset->is_object() || !asset->contains("version") ||
        !(*asset)["version"].is_string())
        Fail("asset.version", "missing");
    const std::string version = (*asset)["version"].get<std::string>();
    // "2.0" and "2.1" pass, while "2" and "20.0" don't, because the dot belongs to the test.
    if (version.rfind("2.", 0) != 0) Fail("asset.version", "'" + version + "' is not glTF 2");
    if (auto req = j.find("extensionsRequired"); req != j.end() && req->is_array())
        for (size_t i = 0; i < req->size(); ++i) {
            std::string ext = (*req)[i].is_string() ? (*req)[i].get<std::string>() : std::string("?");
            if (!Supported(ext))
                Fail(Idx("extensionsRequired", i), "the extension " + ext + " is not supported");
        }
    // Checks one list of objects that may name files, and adds the files found to the result.
    // Entries with embedded data are passed over, and a file that two entries name is listed
    // twice.
    auto beside = [&](const char* list) {
        auto l = j.find(list);
        if (l == j.end() || !l->is_array()) return;
        for (size_t i = 0; i < l->size(); ++i) {
            const Json& e = (*l)[i];
            if (!e.is_object()) continue;
            auto u = e.find("uri");
            if (u == e.end()) {
                // Only the first buffer of a binary file may lack a uri, as the BIN chunk supplies
                // it. An image without a uri isn't refused here, since its bytes may lie in a
                // buffer view.
                if (std::string(list) == "buffers" && (!binary || i != 0 || !hasBin))
                    Fail(Idx(list, i), binary ? "the buffer has no uri and the file no BIN chunk"
                                              : "the buffer has no uri");
                continue;
            }
            if (!u->is_string()) Fail(Idx(list, i) + ".uri", "must be a text");
            std::string uri = u->get<std::string>();
            if (uri.rfind("data:", 0) == 0) continue;
            // The tests work on the decoded name, so "%2e%2e/" is judged as "../". The extra look
            // for ':' refuses drive letters and names with a scheme such as "http:".
            std::string name = DecodeUri(uri);
            if (!engine::assets::IsSafeRelativePath(name) || name.find(':') != std::string::npos)
                Fail(Idx(list, i) + ".uri", "'" + uri + "' must name a file beside the model");
            fs::path p = dir / name;
            if (!fs::is_regular_file(p)) Fail(Idx(list, i) + ".uri", "the file '" + name + "' is missing");
            files.push_back(p.lexically_normal().string());
        }
    };
    beside("buffers");
    beside("images");
}

// ---------------------------------------------------------------- accessors

class Reader {
public:
    // Keeps a reference to the model, which must outlive the reader. CheckAll has to run before
    // Floats or UInts, because Visit computes its addresses without testing them again.
    explicit Reader(const tinygltf::Model& m) : m_model(m) {}

    // Every buffer view inside its buffer and every accessor inside its view.
    void CheckAll() const {
        for (size_t i = 0; i < m_model.bufferViews.size(); ++i) {
            const auto& bv = m_model.bufferViews[i];
            if (bv.buffer < 0 || size_t(bv.buffer) >= m_model.buffers.size())
                Fail(Idx("bufferViews", i) + ".buffer",
                     "buffer " + std::to_string(bv.buffer) + " does not exist");
            size_t size = m_model.buffers[size_t(bv.buffer)].data.size();
            // Written as a subtraction after the offset was checked: adding offset and length
            // could wrap around and look small.
            if (bv.byteOffset > size || bv.byteLength > size - bv.byteOffset)
                Fail(Idx("bufferViews", i), "bytes " + std::to_string(bv.byteOffset) + ".." +
                                                std::to_string(bv.byteOffset + bv.byteLength) +
                                                " are out of range of buffers[" + std::to_string(bv.buffer) +
                                                "] (" + std::to_string(size) + " bytes)");
        }
        // The views come first, since Check measures an accessor against its view alone and relies
        // on that view lying inside its buffer.
        for (size_t i = 0; i < m_model.accessors.size(); ++i) Check(int(i));
    }

    // Returns one flat list in which component c of element e is at e * n + c, so two VEC3
    // elements give six floats. Elements without a buffer view keep the zeros of the initial fill.
    // The caller gets the component count through comps or passes null.
    std::vector<float> Floats(int index, const std::string& use, int* comps) const {
        const auto& a = Accessor(index, use);
        const int n = tinygltf::GetNumComponentsInType(uint32_t(a.type));
        if (comps) *comps = n;
        std::vector<float> out(a.count * size_t(n), 0.0f);
        Visit(a,
              [&](size_t e, int c, const uint8_t* p) { out[e * size_t(n) + size_t(c)] = Component(a, p); });
        return out;
    }
    std::vector<uint32_t> UInts(int index, const std::string& use) const {
        const auto& a = Accessor(index, use);
        // The bits of a float would read as a huge integer, so such an accessor is refused.
        // Integers are taken as raw bits and without normalisation: a signed short of -1 comes out
        // as 65535, and it is left to the caller to check the range.
        if (a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
            Fail(Idx("accessors", size_t(index)), "holds floats where " + use + " needs integers");
        const int n = tinygltf::GetNumComponentsInType(uint32_t(a.type));
        std::vector<uint32_t> out(a.count * size_t(n), 0);
        Visit(a, [&](size_t e, int c, const uint8_t* p) {
            uint32_t v = 0;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                case TINYGLTF_COMPONENT_TYPE_BYTE:
                    v = *p;
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    uint16_t s;
                    std::memcpy(&s, p, 2);
                    v = s;
                    break;
                }
                default:
                    std::memcpy(&v, p, 4);
            }
            out[e * size_t(n) + size_t(c)] = v;
        });
        return out;
    }
    size_t Count(int index, const std::string& use) const { return Accessor(index, use).count; }
    int Components(int index, const std::string& use) const {
        return tinygltf::GetNumComponentsInType(uint32_t(Accessor(index, use).type));
    }

private:
    // An accessor with a view is bounded by the bytes behind it. Without one, a few characters of
    // JSON could ask for any amount of zeros, so the count gets a limit of 16,777,216 elements.
    static constexpr size_t kMaxZeroElements = size_t(1) << 24;

    const tinygltf::Accessor& Accessor(int index, const std::string& use) const {
        if (index < 0 || size_t(index) >= m_model.accessors.size())
            Fail(use, "accessor " + std::to_string(index) + " does not exist");
        const auto& a = m_model.accessors[size_t(index)];
        // Tested on use and not in CheckAll, so a sparse accessor that nothing reads doesn't stop
        // the import.
        if (a.sparse.isSparse)
            Fail(Idx("accessors", size_t(index)) + ".sparse", "sparse accessors are not supported");
        return a;
    }
    static int ComponentSize(int type) {
        switch (type) {
            case TINYGLTF_COMPONENT_TYPE_BYTE:
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return 1;
            case TINYGLTF_COMPONENT_TYPE_SHORT:
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                return 2;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                return 4;
            default:
                return 0;
        }
    }
    void Check(int index) const {
        const auto& a = m_model.accessors[size_t(index)];
        const std::string field = Idx("accessors", size_t(index));
        const int cs = ComponentSize(a.componentType), n = tinygltf::GetNumComponentsInType(uint32_t(a.type));
        if (cs == 0)
            Fail(field + ".componentType", "unknown component type " + std::to_string(a.componentType));
        if (n <= 0) Fail(field + ".type", "unknown type");
        if (a.bufferView < 0 && a.count > kMaxZeroElements)  // no view: all zeros, none read
            Fail(field + ".count", std::to_string(a.count) + " elements without a buffer view, more than " +
                                       std::to_string(kMaxZeroElements));
        // Nothing is read in either case, and going on with a count of 0 would make count - 1
        // below wrap around.
        if (a.bufferView < 0 || a.count == 0) return;
        if (size_t(a.bufferView) >= m_model.bufferViews.size())
            Fail(field + ".bufferView", "buffer view " + std::to_string(a.bufferView) + " does not exist");
        const auto& bv = m_model.bufferViews[size_t(a.bufferView)];
        // A stride of 0 means that the elements are packed, each starting where the last one ends.
        const size_t elem = size_t(cs) * size_t(n), stride = bv.byteStride ? bv.byteStride : elem;
        if (stride < elem)
            Fail(Idx("bufferViews", size_t(a.bufferView)) + ".byteStride", "smaller than an element");
        // The last element needs only its own size, not a full stride: three float VEC3 at offset
        // 4 with stride 16 end at 4 + 32 + 12 = 48. The count is tested first below, which refuses
        // products too big for size_t before end is compared.
        const size_t end = a.byteOffset + stride * (a.count - 1) + elem;
        if (a.count > (SIZE_MAX / 2) / stride || end > bv.byteLength)
            Fail(field, std::to_string(a.count) + " elements from byte " + std::to_string(a.byteOffset) +
                            " are out of range of bufferViews[" + std::to_string(a.bufferView) + "] (" +
                            std::to_string(bv.byteLength) + " bytes)");
    }
    // Calls f with element, component and address for each component. The address may be
    // unaligned, which is why the callers copy the wider values out with memcpy. Without a view f
    // isn't called at all, and the callers keep their zeros.
    template <class F>
    void Visit(const tinygltf::Accessor& a, F&& f) const {
        if (a.bufferView < 0) return;
        const auto& bv = m_model.bufferViews[size_t(a.bufferView)];
        const int cs = ComponentSize(a.componentType), n = tinygltf::GetNumComponentsInType(uint32_t(a.type));
        const size_t elem = size_t(cs) * size_t(n), stride = bv.byteStride ? bv.byteStride : elem;
        const uint8_t* base = m_model.buffers[size_t(bv.buffer)].data.data() + bv.byteOffset + a.byteOffset;
        for (size_t e = 0; e < a.count; ++e)
            for (int c = 0; c < n; ++c) f(e, c, base + e * stride + size_t(c * cs));
    }
    // Normalised integers map to 0..1 or -1..1. The signed types have one value more below zero
    // than above, so -128 / 127 would give about -1.008 and is clamped to -1. Non-finite floats
    // become 0, which spares the later steps from testing for them.
    static float Component(const tinygltf::Accessor& a, const uint8_t* p) {
        switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float v;
                std::memcpy(&v, p, 4);
                return std::isfinite(v) ? v : 0.0f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return a.normalized ? float(*p) / 255.0f : float(*p);
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                float v = float(int8_t(*p));
                return a.normalized ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p, 2);
                return a.normalized ? float(s) / 65535.0f : float(s);
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                int16_t s;
                std::memcpy(&s, p, 2);
                return a.normalized ? std::max(float(s) / 32767.0f, -1.0f) : float(s);
            }
            // Only unsigned 32-bit integers get here, because Check has refused the unknown
            // component types.
            default: {
                uint32_t u;
                std::memcpy(&u, p, 4);
                return float(u);
            }
        }
    }
    const tinygltf::Model& m_model;
};

// ---------------------------------------------------------------- the importer

struct MeshKey {
    // The skin belongs to the key because bind poses and weights are stored in the mesh asset: one
    // mesh under two skins gives two assets. A skin of -1 stands for a node without one. The
    // comparison orders the keys in the map.
    int mesh, skin;
    auto operator<=>(const MeshKey&) const = default;
};

class Importer {
public:
    // The model and the document are kept by reference and must outlive the importer. Both are
    // needed, as Light reads the raw document and everything else comes from the model.
    Importer(const tinygltf::Model& m, const Json& doc, std::string assetPath, std::string rootName)
        : m_model(m), m_doc(doc), m_read(m), m_base(std::move(assetPath)), m_rootName(std::move(rootName)) {}

    std::vector<GltfAsset> Run() {
        m_read.CheckAll();
        // The scene's root nodes become the children of the template's root.
        std::vector<int> roots;
        int scene = m_model.defaultScene >= 0 ? m_model.defaultScene : 0;
        if (!m_model.scenes.empty()) {
            if (size_t(scene) >= m_model.scenes.size())
                Fail("scene", "scene " + std::to_string(scene) + " does not exist");
            roots = m_model.scenes[size_t(scene)].nodes;
        } else {
            // Without scenes, the roots are the nodes that no other node lists as a child.
            std::vector<bool> child(m_model.nodes.size(), false);
            for (auto& n : m_model.nodes)
                for (int c : n.children)
                    if (c >= 0 && size_t(c) < child.size()) child[size_t(c)] = true;
            for (size_t i = 0; i < child.size(); ++i)
                if (!child[i]) roots.push_back(int(i));
        }
        // An empty path later means that the node is not part of the scene; Fill and Animations
        // both test for that.
        m_path.assign(m_model.nodes.size(), std::string());
        m_placed.assign(m_model.nodes.size(), false);
        NameSet rootNames;
        std::vector<Json> children;
        // All roots are placed before anything else is built, so that Animations and Fill find the
        // path of each node of the scene. They share one name set, because they become siblings
        // below the template's root.
        for (size_t i = 0; i < roots.size(); ++i)
            children.push_back(Place(roots[i], "", rootNames, "scenes[" + std::to_string(scene) + "].nodes"));
        Json root;
        root["name"] = m_rootName;
        root["components"] = Json::array();
        auto clips = Animations();
        if (!clips.empty()) {
            Json list = Json::array();
            for (auto& c : clips) list.push_back({{"asset", c}});
            root["components"].push_back({{"type", "Animation"},
                                          {"clips", list},
                                          {"clip", {{"asset", clips.front()}}},
                                          {"playAutomatically", false}});
        }
        // Components last: skins refer to nodes anywhere in the tree.
        for (size_t i = 0; i < roots.size(); ++i) Fill(roots[i], children[i]);
        root["children"] = children;
        std::string text = root.dump(1);
        // The prefab can be written only when everything it refers to has a path, yet it goes to
        // the front of the list.
        m_assets.insert(m_assets.begin(),
                        GltfAsset{m_base, "Prefab", std::vector<uint8_t>(text.begin(), text.end())});
        return std::move(m_assets);
    }

private:
    // ---- nodes

    // Nodes nested deeper are refused: the template (two JSON levels a node) stays well inside
    // the packer's 256 levels.
    static constexpr int kMaxDepth = 100;

    // Builds the node's JSON with name and transform, then its children depth first, and records
    // its path, such as "Body/Arm". The components array stays empty until Fill comes by. The
    // field names the place that refers to the node, for the error about an index that doesn't
    // exist.
    Json Place(int index, const std::string& parentPath, NameSet& siblings, const std::string& field,
               int depth = 0) {
        if (index < 0 || size_t(index) >= m_model.nodes.size())
            Fail(field, "node " + std::to_string(index) + " does not exist");
        if (depth >= kMaxDepth)
            Fail(Idx("nodes", size_t(index)),
                 "the hierarchy is deeper than " + std::to_string(kMaxDepth) + " nodes");
        // Catches a node with two parents and also a cycle, whose second visit to the same node
        // ends the recursion here.
        if (m_placed[size_t(index)])
            Fail(Idx("nodes", size_t(index)), "the node appears twice in the hierarchy");
        m_placed[size_t(index)] = true;
        const auto& n = m_model.nodes[size_t(index)];
        std::string own = n.name;
        std::replace(own.begin(), own.end(), '/', '_');  // '/' separates the names of a path
        // Siblings must differ, since the path is the only way skins and clips refer to a node.
        // Two children called "Arm" become "Arm" and "Arm_2".
        std::string name = siblings.Take(own.empty() ? "Node" + std::to_string(index) : own);
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        m_path[size_t(index)] = path;
        Json j;
        j["name"] = name;
        Json t = Json::object();
        Vector3 pos(0), scale(1);
        Quaternion rot(1, 0, 0, 0);
        // A matrix takes precedence over separate translation, rotation and scale. It is mirrored
        // first and then taken apart, so the parts need no mirroring of their own.
        if (n.matrix.size() == 16) {
            engine::Matrix4x4 m;
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) m[c][r] = float(n.matrix[size_t(c * 4 + r)]);
            m = MirrorMatrix(m);
            pos = Vector3(m[3]);
            // The length of a column gives the scale of its axis but loses the sign. A negative
            // determinant shows that the matrix reflects, and the x axis takes that sign, so what
            // remains in the columns can be a rotation.
            scale =
                Vector3(glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2])));
            if (glm::determinant(glm::mat3(m)) < 0) scale.x = -scale.x;
            // A zero scale is replaced by 1 as a divisor, so a flattened axis doesn't bring a
            // division by zero.
            glm::mat3 r(Vector3(m[0]) / (scale.x ? scale.x : 1), Vector3(m[1]) / (scale.y ? scale.y : 1),
                        Vector3(m[2]) / (scale.z ? scale.z : 1));
            rot = glm::normalize(glm::quat_cast(r));
        } else {
            if (n.translation.size() == 3)
                pos = MirrorPoint(
                    Vector3(float(n.translation[0]), float(n.translation[1]), float(n.translation[2])));
            if (n.rotation.size() == 4)
                rot = MirrorRotation(float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]),
                                     float(n.rotation[3]));
            // Scale goes over unchanged: negating z before and after scaling along the axes
            // cancels out.
            if (n.scale.size() == 3) scale = Vector3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2]));
        }
        // Parts that equal the identity are left out, and so is the whole transform when nothing
        // remains. Rotations are written as x, y, z, w.
        if (pos != Vector3(0)) t["localPosition"] = {D(pos.x), D(pos.y), D(pos.z)};
        if (rot != Quaternion(1, 0, 0, 0)) t["localRotation"] = {D(rot.x), D(rot.y), D(rot.z), D(rot.w)};
        if (scale != Vector3(1)) t["localScale"] = {D(scale.x), D(scale.y), D(scale.z)};
        if (!t.empty()) j["transform"] = t;
        j["components"] = Json::array();
        NameSet names;
        Json kids = Json::array();
        for (size_t c = 0; c < n.children.size(); ++c)
            kids.push_back(Place(n.children[c], path, names,
                                 Idx("nodes", size_t(index)) + ".children[" + std::to_string(c) + "]",
                                 depth + 1));
        if (!kids.empty()) j["children"] = kids;
        return j;
    }

    Json Ref(int node) const { return {{"ref", m_path[size_t(node)]}}; }

    // The second pass. j must be the object Place made for the same node, because children are
    // matched by position and not by name. Depth needs no test here, since Place has refused
    // deeper trees.
    void Fill(int index, Json& j) {
        const auto& n = m_model.nodes[size_t(index)];
        const std::string field = Idx("nodes", size_t(index));
        Json& comps = j["components"];
        if (n.mesh >= 0) {
            if (size_t(n.mesh) >= m_model.meshes.size())
                Fail(field + ".mesh", "mesh " + std::to_string(n.mesh) + " does not exist");
            if (n.skin >= 0 && size_t(n.skin) >= m_model.skins.size())
                Fail(field + ".skin", "skin " + std::to_string(n.skin) + " does not exist");
            std::vector<int> materials;
            // Also fills materials, one index per sub-mesh in the same order, and that order
            // carries over to the renderer's list.
            std::string mesh = MeshAsset(n.mesh, n.skin, materials);
            Json mats = Json::array();
            for (int m : materials) mats.push_back({{"asset", MaterialAsset(m)}});
            if (n.skin >= 0) {
                const auto& skin = m_model.skins[size_t(n.skin)];
                Json bones = Json::array();
                for (size_t k = 0; k < skin.joints.size(); ++k) {
                    int jn = skin.joints[k];
                    // A joint outside the scene has an empty path, so a reference to it would lead
                    // nowhere. The bones keep the order of the skin's joints, because the vertex
                    // weights refer to them by position.
                    if (jn < 0 || size_t(jn) >= m_model.nodes.size() || m_path[size_t(jn)].empty())
                        Fail(Idx("skins", size_t(n.skin)) + ".joints[" + std::to_string(k) + "]",
                             "node " + std::to_string(jn) + " is not in the scene");
                    bones.push_back(Ref(jn));
                }
                Json c = {{"type", "SkinnedMeshRenderer"},
                          {"sharedMesh", {{"asset", mesh}}},
                          {"sharedMaterials", mats},
                          {"bones", bones}};
                // The skeleton node is preferred and the first joint stands in for it. Unlike a
                // joint, a root bone outside the scene is no error; the entry is simply left out.
                int rootBone =
                    skin.skeleton >= 0 ? skin.skeleton : (skin.joints.empty() ? -1 : skin.joints.front());
                if (rootBone >= 0 && size_t(rootBone) < m_path.size() && !m_path[size_t(rootBone)].empty())
                    c["rootBone"] = Ref(rootBone);
                comps.push_back(c);
            } else {
                comps.push_back({{"type", "MeshFilter"}, {"sharedMesh", {{"asset", mesh}}}});
                comps.push_back({{"type", "MeshRenderer"}, {"sharedMaterials", mats}});
            }
        }
        if (n.camera >= 0) {
            if (size_t(n.camera) >= m_model.cameras.size())
                Fail(field + ".camera", "camera " + std::to_string(n.camera) + " does not exist");
            const auto& cam = m_model.cameras[size_t(n.camera)];
            // Imported switched off: a model's camera would otherwise draw the scene over the game's.
            Json c = {{"type", "Camera"}, {"enabled", false}, {"orthographic", cam.type == "orthographic"}};
            if (cam.type == "orthographic") {
                c["orthographicSize"] = D(float(cam.orthographic.ymag));
                c["nearClipPlane"] = D(float(cam.orthographic.znear));
                c["farClipPlane"] = D(float(cam.orthographic.zfar));
            } else {
                // glTF gives the vertical angle in radians, so 0.7854 becomes about 45 degrees.
                c["fieldOfView"] = D(float(cam.perspective.yfov * engine::math::Rad2Deg));
                c["nearClipPlane"] = D(float(cam.perspective.znear));
                // A perspective camera may leave out its far plane, meaning an endless view. The
                // value is then not above 0, and 1000 is written in its place.
                c["farClipPlane"] = D(cam.perspective.zfar > 0 ? float(cam.perspective.zfar) : 1000.0f);
            }
            comps.push_back(c);
        }
        if (Json light = Light(index); !light.is_null()) comps.push_back(light);
        if (j.contains("children")) {
            size_t k = 0;
            // Walks the children in the order in which Place appended them, so k stays in step
            // with the node list.
            for (int c : n.children) Fill(c, j["children"][k++]);
        }
    }

    // KHR_lights_punctual, read from the document (intensity as the file gives it).
    Json Light(int index) const {
        auto nodes = m_doc.find("nodes");
        // Null means that the node has no light, and Fill then adds nothing. The document is
        // const, where operator[] needs the key to exist, so a contains test goes before each such
        // access.
        if (nodes == m_doc.end() || !nodes->is_array() || size_t(index) >= nodes->size()) return nullptr;
        const Json& node = (*nodes)[size_t(index)];
        if (!node.is_object() || !node.contains("extensions")) return nullptr;
        const Json& ext = node["extensions"];
        if (!ext.is_object() || !ext.contains("KHR_lights_punctual")) return nullptr;
        const std::string field = Idx("nodes", size_t(index)) + ".extensions.KHR_lights_punctual.light";
        const Json& l = ext["KHR_lights_punctual"];
        if (!l.is_object() || !l.contains("light") || !l["light"].is_number_integer())
            Fail(field, "must be a light index");
        int li = l["light"].get<int>();
        const Json* lights = nullptr;
        // The node holds only an index; the lights themselves are listed in the extension block at
        // the top of the document.
        if (auto e = m_doc.find("extensions"); e != m_doc.end() && e->is_object())
            if (auto k = e->find("KHR_lights_punctual"); k != e->end() && k->is_object())
                if (auto a = k->find("lights"); a != k->end() && a->is_array()) lights = &*a;
        if (!lights || li < 0 || size_t(li) >= lights->size())
            Fail(field, "light " + std::to_string(li) + " does not exist");
        const Json& d = (*lights)[size_t(li)];
        if (!d.is_object()) Fail(field, "light " + std::to_string(li) + " is no object");
        // An unknown type falls through to "Point" below. A type that isn't text makes value()
        // throw, which ImportGltf reports as a general glTF error without a field.
        std::string type = d.value("type", std::string("point"));
        Json c = {{"type", "Light"}};
        c["lightType"] = type == "directional" ? "Directional" : type == "spot" ? "Spot" : "Point";
        Json color = {1.0, 1.0, 1.0};
        // A colour that doesn't have exactly three entries is ignored and the light stays white; a
        // single entry that is no number counts as 1.
        if (auto col = d.find("color"); col != d.end() && col->is_array() && col->size() == 3) {
            color = Json::array();
            for (auto& v : *col) color.push_back(v.is_number() ? D(v.get<float>()) : 1.0);
        }
        c["color"] = color;
        c["intensity"] =
            d.contains("intensity") && d["intensity"].is_number() ? D(d["intensity"].get<float>()) : 1.0;
        if (d.contains("range") && d["range"].is_number()) c["range"] = D(d["range"].get<float>());
        if (type == "spot") {
            // The file gives the half angle of the cone in radians, the engine's field takes the
            // full angle in degrees. The default 0.785398 therefore becomes 2 * 45 = 90.
            float outer = 0.785398f;
            if (auto s = d.find("spot"); s != d.end() && s->is_object() && s->contains("outerConeAngle") &&
                                         (*s)["outerConeAngle"].is_number())
                outer = (*s)["outerConeAngle"].get<float>();
            c["spotAngle"] = D(2.0f * outer * engine::math::Rad2Deg);
        }
        return c;
    }

    // ---- meshes

    std::string MeshAsset(int meshIndex, int skinIndex, std::vector<int>& materials) {
        // Joins the triangle primitives of a mesh into one asset, each primitive becoming a
        // sub-mesh. Their vertices go one after another into shared arrays. The result and its
        // material list are remembered per mesh and skin, so that further nodes using the same
        // pair get the same path.
        const auto& gm = m_model.meshes[size_t(meshIndex)];
        auto it = m_meshes.find({meshIndex, skinIndex});
        if (it != m_meshes.end()) {
            materials = it->second.second;
            return it->second.first;
        }
        const std::string field = Idx("meshes", size_t(meshIndex));
        engine::Mesh mesh;
        std::vector<std::vector<int>> subs;
        std::vector<std::vector<std::pair<int, float>>> weights;
        // Each vertex gets an entry in each array even when its primitive lacks the attribute,
        // which keeps the arrays parallel to the positions. These flags decide after the loop
        // which arrays held nothing but filler and are dropped.
        bool anyTangents = false, allTangents = true, anyUv2 = false, anyColors = false, anyUv = false;
        materials.clear();
        for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
            const auto& p = gm.primitives[pi];
            const std::string pf = field + ".primitives[" + std::to_string(pi) + "]";
            int mode = p.mode < 0 ? TINYGLTF_MODE_TRIANGLES : p.mode;
            // The skip comes before anything is appended, so sub-meshes, materials and vertices
            // stay in step.
            if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
                mode != TINYGLTF_MODE_TRIANGLE_FAN)
                continue;  // points and lines draw nothing here
            auto attr = [&](const char* name) {
                auto a = p.attributes.find(name);
                return a == p.attributes.end() ? -1 : a->second;
            };
            if (p.material >= 0 && size_t(p.material) >= m_model.materials.size())
                Fail(pf + ".material", "material " + std::to_string(p.material) + " does not exist");
            const int posA = attr("POSITION");
            if (posA < 0) Fail(pf + ".attributes", "POSITION is missing");
            const std::string af = pf + ".attributes.";
            int comps = 0;
            std::vector<float> pos = m_read.Floats(posA, af + "POSITION", &comps);
            if (comps != 3) Fail(af + "POSITION", "must be VEC3");
            // The number of vertices already in the mesh. It shifts the indices of this primitive:
            // after a first one with 4 vertices, index 0 of the second becomes 4.
            const size_t n = pos.size() / 3, base = mesh.vertices.size();
            // Reads an optional attribute and insists on one element per position, because the
            // vertex loop uses the same index for all of them. A want of 0 accepts any component
            // count and leaves the check to the caller, as for colours.
            auto same = [&](int a, const std::string& name, int want, std::vector<float>& out) {
                if (a < 0) return false;
                int c = 0;
                out = m_read.Floats(a, af + name, &c);
                if (want > 0 && c != want)
                    Fail(af + name, "must have " + std::to_string(want) + " components");
                if (out.size() / size_t(c) != n)
                    Fail(af + name, "has " + std::to_string(out.size() / size_t(c)) + " elements for " +
                                        std::to_string(n) + " positions");
                return true;
            };
            std::vector<float> nrm, tan, uv0, uv1, col, wts;
            bool hasN = same(attr("NORMAL"), "NORMAL", 3, nrm);
            bool hasT = same(attr("TANGENT"), "TANGENT", 4, tan);
            bool hasUv = same(attr("TEXCOORD_0"), "TEXCOORD_0", 2, uv0);
            bool hasUv2 = same(attr("TEXCOORD_1"), "TEXCOORD_1", 2, uv1);
            bool hasCol = same(attr("COLOR_0"), "COLOR_0", 0, col);
            int colComps = hasCol ? int(col.size() / std::max<size_t>(n, 1)) : 0;
            if (hasCol && colComps != 3 && colComps != 4) Fail(af + "COLOR_0", "must be VEC3 or VEC4");
            std::vector<uint32_t> joints;
            // Joints and weights count only when the node has a skin and both attributes are
            // there. Only the first set, four joints a vertex, is read.
            bool hasSkin = skinIndex >= 0 && attr("JOINTS_0") >= 0 && attr("WEIGHTS_0") >= 0;
            if (hasSkin) {
                joints = m_read.UInts(attr("JOINTS_0"), af + "JOINTS_0");
                same(attr("WEIGHTS_0"), "WEIGHTS_0", 4, wts);
                if (joints.size() != n * 4) Fail(af + "JOINTS_0", "must be VEC4, one per position");
            }
            // Triangles, in glTF's winding.
            std::vector<uint32_t> idx;
            if (p.indices >= 0) {
                if (m_read.Components(p.indices, pf + ".indices") != 1)
                    Fail(pf + ".indices", "must be SCALAR");
                idx = m_read.UInts(p.indices, pf + ".indices");
            } else {
                // Without indices the vertices are used in their stored order, the same as an
                // index list 0, 1, 2 and so on.
                idx.resize(n);
                for (size_t i = 0; i < n; ++i) idx[i] = uint32_t(i);
            }
            // From here on indices address the position, normal and weight arrays without further
            // tests, so they are all checked before the first triangle is formed.
            for (uint32_t i : idx)
                if (i >= n)
                    Fail(pf + ".indices", "index " + std::to_string(i) + " is out of range of " +
                                              std::to_string(n) + " vertices");
            std::vector<uint32_t> tris;
            if (mode == TINYGLTF_MODE_TRIANGLES) {
                // Leftover indices that don't fill a triangle are cut off: 8 indices become 6.
                tris.assign(idx.begin(), idx.end() - std::ptrdiff_t(idx.size() % 3));
            } else {
                // Every second triangle of a strip swaps its first two corners, or it would face
                // the other way. The strip 0, 1, 2, 3 gives 0, 1, 2 and 2, 1, 3; as a fan the same
                // indices give 0, 1, 2 and 0, 2, 3.
                for (size_t k = 2; k < idx.size(); ++k) {
                    if (mode == TINYGLTF_MODE_TRIANGLE_FAN)
                        tris.insert(tris.end(), {idx[0], idx[k - 1], idx[k]});
                    else if (k % 2 == 0)
                        tris.insert(tris.end(), {idx[k - 2], idx[k - 1], idx[k]});
                    else
                        tris.insert(tris.end(), {idx[k - 1], idx[k - 2], idx[k]});
                }
            }
            if (!hasN) {  // area-weighted face normals, right-handed and counter-clockwise as the file is
                std::vector<glm::dvec3> sum(n, glm::dvec3(0));  // doubles: no overflow for any float input
                for (size_t k = 0; k + 2 < tris.size(); k += 3) {
                    auto P = [&](uint32_t v) {
                        return glm::dvec3(pos[v * 3], pos[v * 3 + 1], pos[v * 3 + 2]);
                    };
                    // Added up without normalising: the length of the cross product is twice the
                    // triangle's area, which provides the weighting.
                    glm::dvec3 f = glm::cross(P(tris[k + 1]) - P(tris[k]), P(tris[k + 2]) - P(tris[k]));
                    for (int c = 0; c < 3; ++c) sum[tris[k + size_t(c)]] += f;
                }
                nrm.assign(n * 3, 0.0f);
                for (size_t v = 0; v < n; ++v) {
                    double l = glm::length(sum[v]);
                    // A vertex that belongs to no triangle, or only to flat ones, has a sum of
                    // zero and keeps a zero normal. The vertex loop below then replaces it with
                    // (0, 1, 0).
                    for (int a = 0; a < 3; ++a)
                        nrm[v * 3 + size_t(a)] = l > 0 && std::isfinite(l) ? float(sum[v][a] / l) : 0.0f;
                }
            }
            // The mirroring happens here, after the normals were worked out, so computed normals
            // and those from the file go through the same conversion.
            for (size_t v = 0; v < n; ++v) {
                mesh.vertices.push_back(MirrorPoint(Vector3(pos[v * 3], pos[v * 3 + 1], pos[v * 3 + 2])));
                Vector3 nv(nrm[v * 3], nrm[v * 3 + 1], nrm[v * 3 + 2]);
                float l = glm::length(nv);
                mesh.normals.push_back(MirrorPoint(l > 1e-12f ? nv / l : Vector3(0, 1, 0)));
                // Where a primitive has no tangents, the constant is filler: allTangents turns
                // false and the tangents of the whole mesh are calculated again after the loop.
                mesh.tangents.push_back(hasT ? Vector4(tan[v * 4], tan[v * 4 + 1], -tan[v * 4 + 2],
                                                       tan[v * 4 + 3] < 0 ? 1.0f : -1.0f)
                                             : Vector4(1, 0, 0, 1));
                mesh.uv.push_back(hasUv ? Vector2(uv0[v * 2], 1.0f - uv0[v * 2 + 1]) : Vector2(0));
                mesh.uv2.push_back(hasUv2 ? Vector2(uv1[v * 2], 1.0f - uv1[v * 2 + 1]) : Vector2(0));
                if (hasCol) {
                    size_t o = v * size_t(colComps);
                    mesh.colors.push_back(
                        engine::Color(col[o], col[o + 1], col[o + 2], colComps == 4 ? col[o + 3] : 1.0f));
                } else {
                    mesh.colors.push_back(engine::Color(1, 1, 1, 1));
                }
                std::vector<std::pair<int, float>> w;
                if (hasSkin) {
                    const size_t jointCount = m_model.skins[size_t(skinIndex)].joints.size();
                    float sum = 0;
                    for (int k = 0; k < 4; ++k) {
                        float x = wts[v * 4 + size_t(k)];
                        // Unused slots are skipped before the joint test, so a slot of zero weight
                        // may hold any joint number.
                        if (x <= 0) continue;
                        uint32_t b = joints[v * 4 + size_t(k)];
                        if (b >= jointCount)
                            Fail(af + "JOINTS_0", "vertex " + std::to_string(v) + " names joint " +
                                                      std::to_string(b) + " of " +
                                                      std::to_string(jointCount));
                        w.emplace_back(int(b), x);
                        sum += x;
                    }
                    // Scales the kept weights to a sum of 1: 0.5 and 0.3 become 0.625 and 0.375.
                    // When none is above zero the list is empty, so the loop doesn't run and
                    // nothing is divided by the zero sum.
                    for (auto& [b, x] : w) x /= sum;
                }
                // Pushed for unskinned primitives too, since the list must have one entry per
                // vertex of the whole mesh.
                weights.push_back(std::move(w));
            }
            std::vector<int> sub;
            for (size_t k = 0; k + 2 < tris.size(); k += 3)
                sub.insert(sub.end(),
                           {int(base + tris[k]), int(base + tris[k + 2]), int(base + tris[k + 1])});
            subs.push_back(std::move(sub));
            materials.push_back(p.material);
            anyTangents = anyTangents || hasT;
            allTangents = allTangents && hasT;
            anyUv = anyUv || hasUv;
            anyUv2 = anyUv2 || hasUv2;
            anyColors = anyColors || hasCol;
        }
        // The sub-mesh number equals the position in materials, since both lists grew by one entry
        // per primitive kept.
        for (size_t s = 0; s < subs.size(); ++s) mesh.SetTriangles(std::move(subs[s]), int(s));
        if (!anyUv) mesh.uv.clear();
        if (!anyUv2) mesh.uv2.clear();
        if (!anyColors) mesh.colors.clear();
        // A single primitive without tangents is enough to have them recalculated for the others
        // as well.
        if (!allTangents || !anyTangents) mesh.RecalculateTangents();  // clears them without uv
        std::vector<engine::Matrix4x4> bindposes;
        if (skinIndex >= 0) {
            const auto& skin = m_model.skins[size_t(skinIndex)];
            // A skin without inverse bind matrices gets identities. When there is an accessor, it
            // may hold more matrices than joints, and the surplus is ignored.
            bindposes.assign(skin.joints.size(), engine::Matrix4x4(1.0f));
            if (skin.inverseBindMatrices >= 0) {
                const std::string sf = Idx("skins", size_t(skinIndex)) + ".inverseBindMatrices";
                int c = 0;
                auto m = m_read.Floats(skin.inverseBindMatrices, sf, &c);
                if (c != 16 || m.size() / 16 < skin.joints.size()) Fail(sf, "needs one MAT4 per joint");
                for (size_t b = 0; b < bindposes.size(); ++b) {
                    engine::Matrix4x4 x;
                    // The file stores matrices column by column, so element col * 4 + r goes to
                    // column col and row r. The mirroring must match that of the nodes, or the
                    // skinned vertices would leave their bones.
                    for (int col = 0; col < 4; ++col)
                        for (int r = 0; r < 4; ++r) x[col][r] = m[b * 16 + size_t(col * 4 + r)];
                    bindposes[b] = MirrorMatrix(x);
                }
            }
        }
        std::string name = SafeSegment(gm.name, "Mesh" + std::to_string(meshIndex));
        // The skin's name is added only when the same mesh was already exported under another key;
        // the same pair would have been found at the top. A mesh "Body" first gives "Body", and
        // with an unnamed skin 1 it later gives "Body_Skin1".
        if (skinIndex >= 0) {
            bool shared = false;
            for (auto& [k, v] : m_meshes) shared = shared || k.mesh == meshIndex;
            if (shared)
                name += "_" + SafeSegment(m_model.skins[size_t(skinIndex)].name,
                                          "Skin" + std::to_string(skinIndex));
        }
        std::string path = m_base + ".parts/Meshes/" + m_meshNames.Take(name) + ".skinmesh";
        Add(path, "SkinnedMesh", MeshJson(mesh, bindposes, skinIndex >= 0 ? &weights : nullptr));
        m_meshes[{meshIndex, skinIndex}] = {path, materials};
        return path;
    }

    // Writes the mesh as JSON text by hand. Weights are null for a mesh without a skin, and then
    // neither the bind poses nor the weights are written.
    static std::string MeshJson(const engine::Mesh& m, const std::vector<engine::Matrix4x4>& bindposes,
                                const std::vector<std::vector<std::pair<int, float>>>* weights) {
        std::string s = "{";
        bool firstKey = true;
        // The comma is set before a key and not after a list, so that lists left out for being
        // empty leave no stray comma behind.
        auto key = [&](const char* k) {
            if (!firstKey) s += ",\n";
            firstKey = false;
            s += "\"";
            s += k;
            s += "\": [";
        };
        // Writes each item in brackets of its own, as in "uv": [[0,1],[1,1]]. An empty list is
        // left out together with its key.
        auto list = [&](const char* k, const auto& items, auto&& write) {
            if (items.empty()) return;
            key(k);
            for (size_t i = 0; i < items.size(); ++i) {
                if (i) s += ",";
                s += "[";
                write(items[i]);
                s += "]";
            }
            s += "]";
        };
        auto floats = [&](std::initializer_list<float> fs) {
            bool first = true;
            for (float f : fs) {
                if (!first) s += ",";
                first = false;
                Num(s, f);
            }
        };
        list("vertices", m.vertices, [&](const Vector3& v) { floats({v.x, v.y, v.z}); });
        list("normals", m.normals, [&](const Vector3& v) { floats({v.x, v.y, v.z}); });
        list("tangents", m.tangents, [&](const Vector4& v) { floats({v.x, v.y, v.z, v.w}); });
        list("uv", m.uv, [&](const Vector2& v) { floats({v.x, v.y}); });
        list("uv2", m.uv2, [&](const Vector2& v) { floats({v.x, v.y}); });
        list("colors", m.colors, [&](const engine::Color& c) { floats({c.r, c.g, c.b, c.a}); });
        // Written even when there are no sub-meshes, as an empty list, unlike the vertex lists
        // above.
        key("submeshes");
        for (int sm = 0; sm < m.subMeshCount(); ++sm) {
            if (sm) s += ",";
            s += "[";
            const auto& t = m.GetTriangles(sm);
            for (size_t i = 0; i < t.size(); ++i) {
                if (i) s += ",";
                s += std::to_string(t[i]);
            }
            s += "]";
        }
        s += "]";
        if (weights) {
            list("bindposes", bindposes, [&](const engine::Matrix4x4& b) {
                // Each matrix becomes 16 numbers in one row, column after column, the same order
                // in which the file gave them.
                for (int c = 0; c < 4; ++c)
                    for (int r = 0; r < 4; ++r) {
                        if (c || r) s += ",";
                        Num(s, b[c][r]);
                    }
            });
            list("weights", *weights, [&](const std::vector<std::pair<int, float>>& w) {
                // A vertex without weights is bound fully to bone 0. Otherwise joint and weight
                // alternate in one list: 2,0.625,5,0.375 means joint 2 with 0.625 and joint 5 with
                // 0.375.
                if (w.empty()) s += "0,1";
                for (size_t k = 0; k < w.size(); ++k) {
                    if (k) s += ",";
                    s += std::to_string(w[k].first) + ",";
                    Num(s, w[k].second);
                }
            });
        }
        s += "}\n";
        return s;
    }

    // ---- materials and textures

    std::string MaterialAsset(int index) {
        // Primitives without a material arrive with index -1, which is stored like the others, so
        // at most one default material is written.
        auto it = m_materials.find(index);
        if (it != m_materials.end()) return it->second;
        if (index >= 0 && size_t(index) >= m_model.materials.size())
            Fail("materials", "material " + std::to_string(index) + " does not exist");
        tinygltf::Material def;  // glTF's default material: white, metallic 1, roughness 1
        const tinygltf::Material& m = index >= 0 ? m_model.materials[size_t(index)] : def;
        const std::string field = index >= 0 ? Idx("materials", size_t(index)) : std::string("materials");
        const bool unlit = m.extensions.count("KHR_materials_unlit") != 0;
        Json j;
        j["shader"] = unlit ? "Unlit/Texture" : "Standard";
        // Takes up to n numbers from the file and fills up to four with 1. An emissive factor of
        // 0.5, 0, 0 with n = 3 gives 0.5, 0, 0, 1.
        auto color = [](const std::vector<double>& v, size_t n) {
            Json c = Json::array();
            for (size_t i = 0; i < 4; ++i) c.push_back(i < n && i < v.size() ? D(float(v[i])) : 1.0);
            return c;
        };
        j["colors"]["_Color"] = color(m.pbrMetallicRoughness.baseColorFactor, 4);
        Json floats = Json::object();
        // An alpha mode other than these two counts as opaque. The number also selects the render
        // queue below, where blended materials get the highest value.
        const int alphaMode = m.alphaMode == "MASK" ? 1 : m.alphaMode == "BLEND" ? 2 : 0;
        if (!unlit) {
            Json emission = color(m.emissiveFactor, 3);
            if (auto e = m.extensions.find("KHR_materials_emissive_strength");
                e != m.extensions.end() && e->second.Has("emissiveStrength") &&
                e->second.Get("emissiveStrength").IsNumber()) {
                const float k = float(e->second.Get("emissiveStrength").GetNumberAsDouble());
                // The strength scales red, green and blue but leaves the fourth number alone. The
                // result may go above 1: 0.5 at strength 4 becomes 2.
                for (size_t i = 0; i < 3; ++i) emission[i] = D(float(emission[i].get<double>()) * k);
            }
            j["colors"]["_EmissionColor"] = emission;
            floats["_Metallic"] = D(float(m.pbrMetallicRoughness.metallicFactor));
            floats["_Roughness"] = D(float(m.pbrMetallicRoughness.roughnessFactor));
            floats["_BumpScale"] = D(float(m.normalTexture.scale));
            floats["_OcclusionStrength"] = D(float(m.occlusionTexture.strength));
        }
        floats["_AlphaMode"] = alphaMode;
        floats["_Cutoff"] = D(float(m.alphaCutoff));
        floats["_DoubleSided"] = m.doubleSided ? 1 : 0;
        j["floats"] = floats;
        Json textures = Json::object();
        // A negative index means that the material has no such texture, and the property is then
        // left out. TextureAsset relies on this, as it tests only the upper bound.
        auto tex = [&](const char* prop, int t, const std::string& where) {
            if (t < 0) return;
            textures[prop] = {{"asset", TextureAsset(t, field + "." + where + ".index")}};
        };
        tex("_MainTex", m.pbrMetallicRoughness.baseColorTexture.index,
            "pbrMetallicRoughness.baseColorTexture");
        if (!unlit) {
            tex("_MetallicRoughnessMap", m.pbrMetallicRoughness.metallicRoughnessTexture.index,
                "pbrMetallicRoughness.metallicRoughnessTexture");
            tex("_BumpMap", m.normalTexture.index, "normalTexture");
            tex("_OcclusionMap", m.occlusionTexture.index, "occlusionTexture");
            tex("_EmissionMap", m.emissiveTexture.index, "emissiveTexture");
        }
        if (!textures.empty()) j["textures"] = textures;
        j["renderQueue"] = alphaMode == 2 ? 3000 : alphaMode == 1 ? 2450 : 2000;
        std::string name =
            index >= 0 ? SafeSegment(m.name, "Material" + std::to_string(index)) : std::string("Default");
        std::string path = m_base + ".parts/Materials/" + m_materialNames.Take(name) + ".mat";
        std::string text = j.dump(1);
        Add(path, "Material", std::vector<uint8_t>(text.begin(), text.end()));
        m_materials[index] = path;
        return path;
    }

    std::string TextureAsset(int texture, const std::string& field) {
        if (size_t(texture) >= m_model.textures.size())
            Fail(field, "texture " + std::to_string(texture) + " does not exist");
        int source = m_model.textures[size_t(texture)].source;
        if (source < 0 || size_t(source) >= m_model.images.size())
            Fail(Idx("textures", size_t(texture)) + ".source",
                 "image " + std::to_string(source) + " does not exist");
        // Remembered by image and not by texture, so textures that share an image share one asset.
        // The sampler of the texture isn't looked at.
        auto it = m_textures.find(source);
        if (it != m_textures.end()) return it->second;
        const auto& img = m_model.images[size_t(source)];
        const std::string imf = Idx("images", size_t(source));
        if (img.width <= 0 || img.height <= 0 || img.image.empty())
            Fail(imf, "the image could not be decoded");
        const size_t bytesPer = img.bits == 16 ? 2 : 1, comps = size_t(std::max(img.component, 1));
        const size_t w = size_t(img.width), h = size_t(img.height);
        // The pixel loop below reads by width, height and channel count alone, so the buffer must
        // be proved big enough first.
        if (img.image.size() < w * h * comps * bytesPer)
            Fail(imf, "the decoded image is smaller than its size");
        std::vector<engine::Color32> px(w * h);
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) {
                const uint8_t* p = img.image.data() + ((y * w + x) * comps) * bytesPer;
                auto ch = [&](size_t c) {
                    return p[c * bytesPer + (bytesPer - 1)];
                };  // 16 bits: the high byte
                engine::Color32 c;
                // One channel is grey, two are grey with alpha, three are a colour without alpha
                // and four a colour with it. For grey images the first channel is copied to green
                // and blue.
                c.r = ch(0);
                c.g = comps >= 3 ? ch(1) : c.r;
                c.b = comps >= 3 ? ch(2) : c.r;
                c.a = comps == 4 ? ch(3) : comps == 2 ? ch(1) : 255;
                // With four rows, row 0 of the image goes to row 3.
                px[(h - 1 - y) * w + x] = c;  // the engine's row 0 is the bottom
            }
        engine::Texture2D t(img.width, img.height);
        t.SetPixels32(std::move(px));
        // The image's own name comes first, then that of its file without the extension. A data
        // uri is passed over, since its content would end up as the name; such an image is called
        // "Image" with its number.
        std::string name = img.name;
        if (name.empty() && !img.uri.empty() && img.uri.rfind("data:", 0) != 0)
            name = fs::path(DecodeUri(img.uri)).stem().string();
        std::string path = m_base + ".parts/Textures/" +
                           m_textureNames.Take(SafeSegment(name, "Image" + std::to_string(source))) + ".png";
        // Whatever format the image had, it is stored as PNG, made from the pixels converted
        // above.
        Add(path, "Texture2D", t.EncodeToPNG());
        m_textures[source] = path;
        return path;
    }

    // ---- animations

    std::vector<std::string> Animations() {
        // Makes one clip per animation, in file order, even when none of its channels could be
        // used. It must run after Place, as the curves address nodes by path.
        std::vector<std::string> out;
        for (size_t ai = 0; ai < m_model.animations.size(); ++ai) {
            const auto& an = m_model.animations[ai];
            const std::string field = Idx("animations", ai);
            Json curves = Json::array();
            float length = 0;
            for (size_t ci = 0; ci < an.channels.size(); ++ci) {
                const auto& ch = an.channels[ci];
                const std::string cf = field + ".channels[" + std::to_string(ci) + "]";
                if (ch.target_path != "translation" && ch.target_path != "rotation" &&
                    ch.target_path != "scale")
                    continue;
                if (ch.target_node < 0 || size_t(ch.target_node) >= m_model.nodes.size())
                    Fail(cf + ".target.node", "node " + std::to_string(ch.target_node) + " does not exist");
                if (m_path[size_t(ch.target_node)].empty()) continue;  // not in the scene
                if (ch.sampler < 0 || size_t(ch.sampler) >= an.samplers.size())
                    Fail(cf + ".sampler", "sampler " + std::to_string(ch.sampler) + " does not exist");
                const auto& sm = an.samplers[size_t(ch.sampler)];
                const std::string sf = field + ".samplers[" + std::to_string(ch.sampler) + "]";
                std::vector<float> times = m_read.Floats(sm.input, sf + ".input", nullptr);
                int comps = 0;
                std::vector<float> values = m_read.Floats(sm.output, sf + ".output", &comps);
                const bool cubic = sm.interpolation == "CUBICSPLINE", step = sm.interpolation == "STEP";
                const int want = ch.target_path == "rotation" ? 4 : 3;
                if (comps != want)
                    Fail(sf + ".output", ch.target_path + " needs " + std::to_string(want) + " components");
                const size_t n = times.size();
                // A cubic spline stores three entries per key, so two translation keys need 2 * 3
                // * 3 = 18 numbers, where the other modes need 6.
                if (values.size() != n * size_t(want) * (cubic ? 3 : 1))
                    Fail(sf + ".output", std::to_string(values.size() / size_t(want)) + " values for " +
                                             std::to_string(n) + " times");
                // Equal times are refused along with falling ones, so the interval between two
                // keys stays above zero for the sampling in RotationCurves. It also makes the last
                // time the greatest, which the clip length below uses.
                for (size_t k = 1; k < n; ++k)
                    if (!(times[k] > times[k - 1])) Fail(sf + ".input", "the key times must ascend");
                if (n == 0) continue;
                length = std::max(length, times.back());
                const std::string& path = m_path[size_t(ch.target_node)];
                // Value k (cubic: its in-tangent, value and out-tangent) of component c.
                auto val = [&](size_t k, int part, int c) {
                    // With a cubic translation, the z (c = 2) of the value (part 1) of key 1 is at
                    // (1 * 3 + 1) * 3 + 2 = 14. The other modes have one entry per key and ignore
                    // part.
                    return values[(cubic ? k * 3 + size_t(part) : k) * size_t(want) + size_t(c)];
                };
                if (want == 3) {
                    const bool pos = ch.target_path == "translation";
                    for (int a = 0; a < 3; ++a) {
                        // Only the z of a translation changes sign under the mirror; scales stay
                        // as they are.
                        const float sign = pos && a == 2 ? -1.0f : 1.0f;
                        Json keys = Json::array();
                        for (size_t k = 0; k < n; ++k) {
                            // A cubic key is written as time, value, in-tangent, out-tangent,
                            // although the file has the in-tangent before the value. The tangents
                            // take the same sign as the value they belong to.
                            if (cubic)
                                keys.push_back({D(times[k]), D(sign * val(k, 1, a)), D(sign * val(k, 0, a)),
                                                D(sign * val(k, 2, a))});
                            else
                                keys.push_back({D(times[k]), D(sign * val(k, 0, a))});
                        }
                        Json c = {
                            {"path", path},
                            {"property", std::string(pos ? "localPosition." : "localScale.") + "xyz"[a]}};
                        // Cubic curves carry no interpolation entry; their keys have four numbers
                        // instead of two.
                        if (!cubic) c["interpolation"] = step ? "constant" : "linear";
                        c["keys"] = keys;
                        curves.push_back(c);
                    }
                } else {
                    RotationCurves(path, times, val, cubic, step, curves);
                }
            }
            std::string name = SafeSegment(an.name, "Animation" + std::to_string(ai));
            Json clip = {{"length", D(length)}, {"curves", curves}};
            std::string p = m_base + ".parts/Animations/" + m_clipNames.Take(name) + ".anim";
            std::string text = clip.dump(1);
            Add(p, "AnimationClip", std::vector<uint8_t>(text.begin(), text.end()));
            out.push_back(p);
        }
        return out;
    }

    // Rotation keys as Euler angle curves (the clips' rotation channels): spherical
    // interpolation (or the cubic spline) is sampled finely enough that the angles'
    // linear interpolation follows it; each sample takes the Euler triple nearest the last.
    template <class Val>
    static void RotationCurves(const std::string& path, const std::vector<float>& times, Val&& val,
                               bool cubic, bool step, Json& curves) {
        const size_t n = times.size();
        auto quat = [&](size_t k, int part) {
            // Mirrors before any interpolation, so the spherical blend and the Euler angles work
            // on engine rotations.
            return MirrorRotation(val(k, part, 0), val(k, part, 1), val(k, part, 2), val(k, part, 3));
        };
        std::vector<float> ts;
        std::vector<Quaternion> qs;
        for (size_t k = 0; k < n; ++k) {
            Quaternion q = quat(k, cubic ? 1 : 0);
            ts.push_back(times[k]);
            qs.push_back(q);
            // Stepped keys jump, so nothing may be sampled between them, and the last key has no
            // interval after it.
            if (step || k + 1 == n) continue;
            Quaternion next = quat(k + 1, cubic ? 1 : 0);
            // The absolute value picks the shorter way round, as q and -q are the same rotation.
            // The minimum guards acos against a product that rounding has pushed just above 1,
            // which would give NaN.
            float angle =
                2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(q, next)))) * engine::math::Rad2Deg;
            // Roughly one step per 10 degrees: 45 degrees give 5 steps and so 4 samples between
            // the keys. A cubic interval gets at least 4 steps, because its spline may swing out
            // even when both ends are alike.
            int steps = std::clamp(int(std::ceil(angle / 10.0f)), cubic ? 4 : 1, 32);
            const float t0 = times[k], dt = times[k + 1] - times[k];
            for (int s = 1; s < steps; ++s) {
                const float u = float(s) / float(steps);
                Quaternion r;
                if (cubic) {  // Hermite on the raw components, tangents scaled by the key interval
                    const float u2 = u * u, u3 = u2 * u;
                    float c[4];
                    // Blends the raw glTF numbers, using the out-tangent of this key and the
                    // in-tangent of the next. The result is no unit quaternion, so it is mirrored
                    // and normalised only afterwards.
                    for (int a = 0; a < 4; ++a)
                        c[a] = (2 * u3 - 3 * u2 + 1) * val(k, 1, a) + (u3 - 2 * u2 + u) * dt * val(k, 2, a) +
                               (-2 * u3 + 3 * u2) * val(k + 1, 1, a) + (u3 - u2) * dt * val(k + 1, 0, a);
                    r = MirrorRotation(c[0], c[1], c[2], c[3]);
                } else {
                    r = glm::slerp(q, next, u);
                }
                ts.push_back(t0 + dt * u);
                qs.push_back(r);
            }
        }
        std::vector<Vector3> euler;
        for (const Quaternion& q : qs) {
            Vector3 e = engine::math::ToEuler(q);
            if (euler.empty()) {
                // The first triple has nothing before it and is brought close to zero; the later
                // ones follow from it.
                for (int a = 0; a < 3; ++a) e[a] = engine::math::DeltaAngle(0, e[a]);
                euler.push_back(e);
                continue;
            }
            const Vector3 prev = euler.back();
            auto nearPrev = [&](Vector3 v) {
                // Shifts each angle by whole turns to lie next to the previous one: after 170, an
                // angle of -175 is written as 185, so that linear interpolation covers 15 degrees
                // and not 345.
                for (int a = 0; a < 3; ++a) v[a] = prev[a] + engine::math::DeltaAngle(prev[a], v[a]);
                return v;
            };
            // The same orientation has a second Euler triple with the first angle reflected at 180
            // and the other two turned by half. Taking the one closer to the last sample avoids a
            // jump when the conversion switches from one form to the other.
            Vector3 a = nearPrev(e), b = nearPrev(Vector3(180.0f - e.x, e.y + 180.0f, e.z + 180.0f));
            euler.push_back(glm::length(a - prev) <= glm::length(b - prev) ? a : b);
        }
        // All three curves share the sample times, so the angles of a triple stay together on
        // playback.
        for (int a = 0; a < 3; ++a) {
            Json keys = Json::array();
            for (size_t k = 0; k < ts.size(); ++k) keys.push_back({D(ts[k]), D(euler[k][a])});
            curves.push_back({{"path", path},
                              {"property", std::string("localEulerAngles.") + "xyz"[a]},
                              {"interpolation", step ? "constant" : "linear"},
                              {"keys", keys}});
        }
    }

    void Add(std::string path, std::string type, std::vector<uint8_t> bytes) {
        m_assets.push_back({std::move(path), std::move(type), std::move(bytes)});
    }
    void Add(std::string path, std::string type, const std::string& text) {
        Add(std::move(path), std::move(type), std::vector<uint8_t>(text.begin(), text.end()));
    }

    const tinygltf::Model& m_model;
    const Json& m_doc;
    Reader m_read;
    std::string m_base, m_rootName;
    std::vector<std::string> m_path;  // per node: its path below the root ("" when not placed)
    // Set when Place reaches a node, to refuse a second visit.
    std::vector<bool> m_placed;
    std::vector<GltfAsset> m_assets;
    std::map<MeshKey, std::pair<std::string, std::vector<int>>> m_meshes;  // path, material per sub-mesh
    // Materials are found by their index, with -1 for the default one; textures are found by the
    // index of their image.
    std::map<int, std::string> m_materials, m_textures;
    // One set per folder, so a mesh and a material may bear the same name.
    NameSet m_meshNames, m_materialNames, m_textureNames, m_clipNames;
};

// The width and height a PNG or JPEG header gives; false for other data.
bool ImageSize(const unsigned char* b, size_t n, int& width, int& height) {
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Reads a big-endian number, the order both formats use. It tests no bounds, so each use below
    // follows a check of n.
    auto be = [&](size_t at, int bytes) {
        uint32_t v = 0;
        for (int k = 0; k < bytes; ++k) v = (v << 8) | b[at + size_t(k)];
        return v;
    };
    // The signature takes 8 bytes, the chunk's length and type 8 more, so width is at 16, height
    // at 20, and 24 bytes suffice.
    if (n >= 24 && std::memcmp(b, png, 8) == 0 && std::memcmp(b + 12, "IHDR", 4) == 0) {
        // A value above the int range would turn negative; capped, it stays a huge size that
        // LoadImage refuses.
        width = int(std::min<uint32_t>(be(16, 4), INT32_MAX));
        height = int(std::min<uint32_t>(be(20, 4), INT32_MAX));
        return true;
    }
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    // Walks a JPEG from marker to marker until a frame header gives the size. Each pass moves
    // forward, so the loop ends.
    for (size_t at = 2; at + 4 <= n;) {
        if (b[at] != 0xFF) return false;
        const unsigned char m = b[at + 1];
        if (m == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD9)) {  // no length
            at += 2;
            continue;
        }
        const size_t length = be(at + 2, 2);
        // The markers C0 to CF start a frame, except for C4, C8 and CC, which serve other ends.
        // After the marker come two bytes of length and one of sample depth, so height is at
        // offset 5 and width at 7.
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            if (at + 9 > n) return false;
            height = int(be(at + 5, 2));
            width = int(be(at + 7, 2));
            return true;
        }
        // The length counts its own two bytes, so a smaller value is damaged data. The marker's
        // two bytes are added on top to reach the next one.
        if (length < 2) return false;
        at += 2 + length;
    }
    return false;
}

// Decodes images through the loader's own decoder once their header gives a size the client
// takes; a refusal is kept to name the image.
struct ImageGate {
    // Index of the first image refused, or -1 as long as none was.
    int failed = -1;
    std::string why;
};
bool LoadImage(tinygltf::Image* image, const int index, std::string* err, std::string* warn, int reqWidth,
               int reqHeight, const unsigned char* bytes, int size, void* user) {
    // tinygltf hands back the pointer that ImportGltf registered together with this function, so
    // it has to be an ImageGate.
    auto* gate = static_cast<ImageGate*>(user);
    auto refuse = [&](std::string why) {
        // Only the first refusal is kept, index and reason together, so that the report names the
        // image where the trouble began.
        if (gate->failed < 0) gate->failed = index, gate->why = why;
        if (err) *err += why + "\n";
        return false;
    };
    int w = 0, h = 0;
    // The size is read from the header before decoding, so a small file that claims enormous
    // dimensions is turned away before memory is taken for its pixels.
    if (!bytes || size <= 0 || !ImageSize(bytes, size_t(size), w, h))
        return refuse("not a PNG or JPEG image");
    // A limit of 0 or less means that none is set, and 16384 applies instead.
    const int cap =
        engine::Texture2D::maxImageSide.load() > 0 ? engine::Texture2D::maxImageSide.load() : 16384;
    if (w <= 0 || h <= 0 || std::max(w, h) > cap)
        return refuse(std::to_string(w) + " x " + std::to_string(h) + " pixels: the client takes at most " +
                      std::to_string(cap) + " a side");
    // The user pointer isn't passed on, because tinygltf's own decoder would read it as its
    // options and not as an ImageGate.
    if (tinygltf::LoadImageData(image, index, err, warn, reqWidth, reqHeight, bytes, size, nullptr))
        return true;
    return refuse("the image cannot be decoded");
}

// Reduces the loader's error text, which may run over several lines, to one line for the result.
std::string FirstLine(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    size_t nl = s.find('\n');
    return nl == std::string::npos ? s : s.substr(0, nl);
}

}  // namespace

// Judges by the extension alone and without regard to case, so "Ship.GLB" counts.
bool IsGltfPath(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".gltf" || ext == ".glb";
}

GltfImportResult ImportGltf(const std::string& file, const std::string& assetPath) {
    GltfImportResult r;
    try {
        auto bytes = engine::files::ReadBytes(file);
        if (!bytes) Fail("file", "cannot read the file");
        const fs::path dir = fs::path(file).parent_path();
        std::string ext = fs::path(file).extension().string();
        for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
        // The extension decides how the bytes are read, not their content: a text file named .glb
        // fails at the magic number in GlbJson.
        const bool binary = ext == ".glb";
        std::string text;
        bool hasBin = false;
        if (binary) {
            text = GlbJson(*bytes);
            // The text has the exact length of the JSON chunk, so the second chunk is found by the
            // same rounding as in GlbJson. Its type follows four bytes after its start.
            size_t next = 20 + ((text.size() + 3) & ~size_t(3));
            hasBin = next + 8 <= bytes->size() && U32(*bytes, next + 4) == 0x004E4942u;
        } else {
            text.assign(bytes->begin(), bytes->end());
        }
        // Kept for the whole import, because Importer holds a reference to it.
        const Json doc = ParseDocument(text);
        // Runs ahead of the loader so that a missing file or an unsupported extension is reported
        // with its field and not in the loader's words.
        CheckDocument(doc, dir, binary, hasBin, r.files);
        tinygltf::Model model;
        tinygltf::TinyGLTF loader;
        ImageGate gate;
        // Must be set before loading starts. The gate lives in this scope and so outlasts the load
        // that writes to it.
        loader.SetImageLoader(&LoadImage, &gate);
        std::string err, warn;
        bool ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes->data(),
                                                       unsigned(bytes->size()), dir.string())
                         : loader.LoadASCIIFromString(&model, &err, &warn, text.c_str(),
                                                      unsigned(text.size()), dir.string());
        // The gate's reason takes precedence over the loader's text, as it tells which image
        // failed and why.
        if (!ok && gate.failed >= 0) Fail(Idx("images", size_t(gate.failed)), gate.why);
        if (!ok) Fail("glTF", FirstLine(err.empty() ? std::string("the file cannot be read") : err));
        const std::string stem = fs::path(file).stem().string();
        // The root node is named after the file: "ship.glb" gives "ship".
        Importer imp(model, doc, assetPath, stem.empty() ? std::string("Model") : stem);
        r.assets = imp.Run();
        r.ok = true;
    } catch (const ImportError& e) {
        r.error = e.field + ": " + e.message;
    } catch (const std::exception& e) {
        r.error = std::string("glTF: ") + e.what();
    }
    // CheckDocument may already have listed files when a later step fails, so a failed result is
    // emptied and carries only its error text.
    if (!r.ok) r.assets.clear(), r.files.clear();
    return r;
}

}  // namespace client
