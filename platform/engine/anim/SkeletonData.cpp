/*
 * Builds a SkeletonData from a JSON document and looks up bones, slots, skins, animations, mix
 * times and timeline values in the result. FromJson runs one Reader over the document in a fixed
 * order, because later sections refer to earlier ones by name or index: bones, atlas, slots,
 * skins, events, then animations. Names are resolved to indices while reading, or to pointers for
 * events, so the lists they refer to have to be complete and settled by then. A failure in the
 * bones ends the load, while faulty later parts are reported through the error callback and mostly
 * dropped one by one. Timelines leave the reader non-empty and with strictly ascending times,
 * which KeyAt and Evaluate depend on.
 */
#include "engine/anim/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

// Floats per key in `values`. Timeline reads this many numbers per key and Evaluate steps through
// them by it, so a new type has to agree in all three. Attachment keys give 0 because their names
// live in `attachments`.
int SkeletonTimeline::stride() const {
    switch (type) {
        case SkeletonTimelineType::Rotate:
            return 1;
        case SkeletonTimelineType::Translate:
        case SkeletonTimelineType::Scale:
            return 2;
        case SkeletonTimelineType::Color:
            return 4;
        case SkeletonTimelineType::Attachment:
            return 0;
    }
    return 0;
}

// upper_bound gives the first key later than t, and the key before it is the answer. With times 0,
// 0.5, 1 and t = 0.5 it lands on index 2, so the result is 1. The times must ascend.
size_t SkeletonTimeline::KeyAt(float t) const {
    auto it = std::upper_bound(times.begin(), times.end(), t);
    return it == times.begin() ? 0 : size_t(it - times.begin()) - 1;
}

// `out` needs room for stride() floats, and the timeline needs at least one key, since the first
// key's values are read without a check.
void SkeletonTimeline::Evaluate(float t, float* out) const {
    int n = stride();
    size_t k = KeyAt(t);
    const float* a = values.data() + k * size_t(n);
    // The size test comes first so that the last key is held and times[k + 1] is never read past
    // the end. `t <= times[k]` catches times before the first key, where KeyAt also returns 0 and
    // f would otherwise be negative.
    if (k + 1 >= times.size() || t <= times[k] || stepped[k]) {
        std::copy_n(a, n, out);
        return;
    }
    const float* b = a + n;
    // The divisor can't be zero, as Timeline refuses equal times. Keys at 1 and 3 with t = 1.5
    // give f = 0.25, so values 10 and 30 yield 15. Rotations are blended as plain numbers too,
    // without wrapping at 360.
    float f = (t - times[k]) / (times[k + 1] - times[k]);
    for (int i = 0; i < n; ++i) out[i] = a[i] + (b[i] - a[i]) * f;
}

bool SkeletonAnimationData::Keys(SkeletonTimelineType type, int target) const {
    // Type in the top byte, target in the lower 24 bits: a Scale timeline (2) on bone 5 is 2 *
    // 16777216 + 5 = 33554437. It has to match the packing in Reader::Animations, which also sorts
    // `keyed` for this binary search.
    uint32_t key = uint32_t(type) << 24 | uint32_t(target);
    return std::binary_search(keyed.begin(), keyed.end(), key);
}

// Linear search by exact name, -1 when absent. Bones also calls it while the list is still in
// document order; an index is final only after SortBones has run.
int SkeletonData::FindBone(const std::string& n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return int(i);
    return -1;
}

// The first match wins, as slot names are not checked for duplicates on reading.
int SkeletonData::FindSlot(const std::string& n) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == n) return int(i);
    return -1;
}

int SkeletonData::FindSkin(const std::string& n) const {
    for (size_t i = 0; i < skins.size(); ++i)
        if (skins[i].name == n) return int(i);
    return -1;
}

// The pointer goes into the `animations` vector, so it lasts only until that vector is changed.
const SkeletonAnimationData* SkeletonData::FindAnimation(const std::string& n) const {
    for (auto& a : animations)
        if (a.name == n) return &a;
    return nullptr;
}

// The pair is directional: a mix set from "walk" to "run" says nothing about "run" to "walk",
// which falls back to defaultMix unless it has its own entry.
float SkeletonData::MixDuration(const std::string& from, const std::string& to) const {
    auto it = mixes.find({from, to});
    return it == mixes.end() ? defaultMix : it->second;
}

// The names come in document order, because ordered_json keeps the members of an object as they
// were written.
std::vector<std::string> SkeletonData::animationNames() const {
    std::vector<std::string> out;
    for (auto& a : animations) out.push_back(a.name);
    return out;
}

namespace {

// A value of the wrong type is treated like a missing one: the default is used and nothing is
// reported.
float Num(const Json& j, const char* key, float def) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : def;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB(AA)", "RRGGBBAA" or [r, g, b(, a)].
bool ReadColor(const Json& j, Color& out) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha stays 1 when only three components are given. Array components are taken as they
        // are, without clamping, while hex pairs are divided by 255 below.
        float f[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return false;
            f[i] = j[i].get<float>();
        }
        // `out` is written only on success, so a caller that reports a bad colour keeps the value
        // it had before.
        out = Color(f[0], f[1], f[2], f[3]);
        return true;
    }
    if (!j.is_string()) return false;
    std::string s = j.get<std::string>();
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    if (s.size() != 6 && s.size() != 8) return false;
    float f[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        // Two digits make one byte: "80" is 8 * 16 + 0 = 128, which becomes about 0.502.
        f[i] = float(hi * 16 + lo) / 255.0f;
    }
    out = Color(f[0], f[1], f[2], f[3]);
    return true;
}

// Orders the bones so that every parent comes before its children. False (with the names
// in `cycle`) when the parents form a cycle.
bool SortBones(std::vector<SkeletonBoneData>& bones, const std::vector<std::string>& parents,
               std::string& cycle) {
    // `parents` runs parallel to `bones` and holds each parent's name, empty for a root. The names
    // become indices first, then each bone is placed after its chain of ancestors.
    size_t n = bones.size();
    std::vector<int> parent(n, -1);
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < n && !parents[i].empty(); ++k)
            if (bones[k].name == parents[i]) {
                parent[i] = int(k);
                break;
            }
    std::vector<int> order, state(n, 0);  // 0 new, 1 on the path, 2 placed
    // Climbs from each bone until it meets a root or a bone already seen. A list that already has
    // its parents first keeps its order, since every path is then a single bone.
    for (size_t start = 0; start < n; ++start) {
        std::vector<int> path;
        int b = int(start);
        while (b >= 0 && state[size_t(b)] == 0) {
            state[size_t(b)] = 1;
            path.push_back(b);
            b = parent[size_t(b)];
        }
        // Earlier paths are fully marked 2 by now, so a 1 can only belong to the current path and
        // means a loop. For a -> b -> c -> b the path is a, b, c and the report starts at b,
        // leaving out a, which merely leads into the cycle.
        if (b >= 0 && state[size_t(b)] == 1) {
            auto from = std::find(path.begin(), path.end(), b);
            for (auto it = from; it != path.end(); ++it)
                cycle += (cycle.empty() ? "'" : ", '") + bones[size_t(*it)].name + "'";
            return false;
        }
        // The path runs from child to ancestor, so it is placed backwards to put the topmost bone
        // first.
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            state[size_t(*it)] = 2;
            order.push_back(*it);
        }
    }
    // `order` maps new to old positions and this is its inverse: order 2, 0, 1 gives newIndex 1,
    // 2, 0. The parent indices still hold old positions and are translated through it below.
    std::vector<int> newIndex(n);
    for (size_t i = 0; i < n; ++i) newIndex[size_t(order[i])] = int(i);
    std::vector<SkeletonBoneData> sorted;
    for (int old : order) {
        sorted.push_back(bones[size_t(old)]);
        sorted.back().parent = parent[size_t(old)] < 0 ? -1 : newIndex[size_t(parent[size_t(old)])];
    }
    bones = std::move(sorted);
    return true;
}

// State of a single load. `scale` multiplies lengths and positions, but not angles, scale factors
// or atlas pixels. `error` is called without a check, so it must hold a function, whereas
// `texture` may be empty.
struct Reader {
    SkeletonData& d;
    const SkeletonData::ErrorFn& error;
    float scale = 1;

    // The pointer stays good while the skins are read, because `regions` no longer grows after
    // Atlas.
    const SkeletonAtlasRegion* Region(const std::string& name) const {
        for (auto& r : d.regions)
            if (r.name == name) return &r;
        return nullptr;
    }

    void Atlas(const Json& j, const SkeletonData::TextureFn& texture) {
        if (!j.is_object()) {
            error("atlas", "must be an object with \"texture\" and \"regions\"");
            return;
        }
        auto t = j.find("texture");
        if (t != j.end() && t->is_object() && t->contains("asset") && (*t)["asset"].is_string()) {
            std::string path = (*t)["asset"].get<std::string>();
            d.texture = texture ? texture(path) : nullptr;
            if (!d.texture) error("atlas.texture", "the texture '" + path + "' is not loaded");
        } else if (t != j.end()) {
            error("atlas.texture", "must be {\"asset\": path}");
        }
        // Without a texture the divisors are 1, so the regions are still listed but their uvs
        // remain in pixels.
        float tw = d.texture ? float(d.texture->width()) : 1, th = d.texture ? float(d.texture->height()) : 1;
        auto regions = j.find("regions");
        if (regions == j.end() || !regions->is_object()) return;
        for (auto& [name, r] : regions->items()) {
            if (!r.is_array() || r.size() != 4 ||
                !std::all_of(r.begin(), r.end(), [](const Json& v) { return v.is_number(); })) {
                error("atlas.regions." + name, "must be [x, y, width, height] in pixels");
                continue;
            }
            SkeletonAtlasRegion reg;
            reg.name = name;
            float x = r[0].get<float>(), y = r[1].get<float>();
            reg.width = r[2].get<float>(), reg.height = r[3].get<float>();
            // Half a texel in from the edges, so that filtering does not bleed in the neighbours.
            float in = d.texture ? 0.5f : 0.0f;
            // In a texture 256 wide, a region at x = 64 with width 32 gets u0 = 64.5 / 256 and u1
            // = 95.5 / 256. `width` and `height` keep the full pixel size.
            reg.u0 = (x + in) / tw, reg.v0 = (y + in) / th;
            reg.u1 = (x + reg.width - in) / tw, reg.v1 = (y + reg.height - in) / th;
            d.regions.push_back(reg);
        }
    }

    // False ends the whole load, unlike in the other sections, since slots, meshes and timelines
    // all rest on the bone indices.
    bool Bones(const Json& j) {
        if (!j.is_array() || j.empty()) {
            error("bones", "must be a non-empty array");
            return false;
        }
        std::vector<std::string> parents;
        for (size_t i = 0; i < j.size(); ++i) {
            const Json& b = j[i];
            std::string field = "bones[" + std::to_string(i) + "]";
            if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
                error(field, "needs a \"name\"");
                return false;
            }
            SkeletonBoneData bone;
            bone.name = b["name"].get<std::string>();
            if (d.FindBone(bone.name) >= 0) {
                error(field, "the bone name '" + bone.name + "' is used twice");
                return false;
            }
            bone.length = Num(b, "length", 0) * scale;
            bone.x = Num(b, "x", 0) * scale, bone.y = Num(b, "y", 0) * scale;
            bone.rotation = Num(b, "rotation", 0);
            bone.scaleX = Num(b, "scaleX", 1), bone.scaleY = Num(b, "scaleY", 1);
            // A missing parent, or one that isn't a string, makes the bone a root. More than one
            // root is accepted.
            std::string parent =
                b.contains("parent") && b["parent"].is_string() ? b["parent"].get<std::string>() : "";
            d.bones.push_back(bone);
            parents.push_back(parent);
        }
        // Checked once every bone is read, so that a child may be listed before its parent. It has
        // to precede SortBones, which would quietly turn an unknown parent into a root.
        for (size_t i = 0; i < parents.size(); ++i)
            if (!parents[i].empty() && d.FindBone(parents[i]) < 0) {
                error("bones[" + std::to_string(i) + "]", "unknown parent '" + parents[i] + "'");
                return false;
            }
        std::string cycle;
        if (!SortBones(d.bones, parents, cycle)) {
            error("bones", "the bones " + cycle + " form a cycle");
            return false;
        }
        return true;
    }

    void Slots(const Json& j) {
        if (!j.is_array()) return;
        for (size_t i = 0; i < j.size(); ++i) {
            const Json& s = j[i];
            std::string field = "slots[" + std::to_string(i) + "]";
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
                error(field, "needs a \"name\"");
                continue;
            }
            SkeletonSlotData slot;
            slot.name = s["name"].get<std::string>();
            std::string bone = s.value("bone", std::string());
            slot.bone = d.FindBone(bone);
            // Dropping a slot moves the later ones down an index. That does no harm, as skins and
            // animations find slots by name afterwards.
            if (slot.bone < 0) {
                error(field, "unknown bone '" + bone + "'");
                continue;
            }
            // A bad colour is reported but the slot is kept, with its default white.
            if (s.contains("color") && !ReadColor(s["color"], slot.color))
                error(field + ".color", "not a colour");
            if (s.contains("attachment") && s["attachment"].is_string())
                slot.attachment = s["attachment"].get<std::string>();
            d.slots.push_back(slot);
        }
    }

    // On failure `out` may hold the numbers read so far, so callers must not use it then.
    bool Floats(const Json& j, std::vector<float>& out) {
        if (!j.is_array()) return false;
        out.clear();
        for (auto& v : j) {
            if (!v.is_number()) return false;
            out.push_back(v.get<float>());
        }
        return true;
    }

    // Fills `out` step by step, so after a false return it may be half built; Skins then discards
    // it. Both types need an atlas region, which defaults to the one with the attachment's own
    // name.
    bool Attachment(const std::string& field, const std::string& name, const Json& a,
                    SkeletonAttachment& out) {
        if (!a.is_object()) {
            error(field, "must be an object");
            return false;
        }
        out.name = name;
        std::string type = a.value("type", std::string("region"));
        std::string regionName = a.value("region", name);
        const SkeletonAtlasRegion* reg = Region(regionName);
        if (!reg) {
            error(field, "no atlas region '" + regionName + "'");
            return false;
        }
        if (a.contains("color") && !ReadColor(a["color"], out.color)) error(field + ".color", "not a colour");
        if (type == "region") {
            out.type = SkeletonAttachmentType::Region;
            // The region's pixel size is the default. A region 64 wide with scaleX 0.5 and a
            // document scale of 0.1 ends up 3.2 wide.
            float w = Num(a, "width", reg->width) * Num(a, "scaleX", 1) * scale;
            float h = Num(a, "height", reg->height) * Num(a, "scaleY", 1) * scale;
            float x = Num(a, "x", 0) * scale, y = Num(a, "y", 0) * scale;
            float r = Num(a, "rotation", 0) * math::Deg2Rad, c = std::cos(r), s = std::sin(r);
            // A unit square around the origin, so x and y place the centre of the region. The uvs
            // and triangles below rely on this corner order.
            const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
            for (auto& k : corners) {
                float px = k[0] * w, py = k[1] * h;
                // Rotates, then moves. With w = 4, h = 2 and 90 degrees, the second corner (2, -1)
                // turns to (1, 2) before x and y are added.
                out.vertices.push_back(x + px * c - py * s);
                out.vertices.push_back(y + px * s + py * c);
            }
            out.uvs = {reg->u0, reg->v0, reg->u1, reg->v0, reg->u1, reg->v1, reg->u0, reg->v1};
            out.triangles = {0, 1, 2, 2, 3, 0};
            out.vertexCount = 4;
            return true;
        }
        if (type != "mesh") {
            error(field, "unknown attachment type '" + type + "'");
            return false;
        }
        out.type = SkeletonAttachmentType::Mesh;
        std::vector<float> uvs, verts, tris;
        if (!a.contains("uvs") || !Floats(a["uvs"], uvs) || uvs.size() < 6 || uvs.size() % 2) {
            error(field + ".uvs", "must be u, v pairs of at least three vertices");
            return false;
        }
        out.vertexCount = int(uvs.size() / 2);
        for (size_t i = 0; i < uvs.size(); i += 2) {
            // Mesh uvs are relative to the region, not the texture: 0.5 in a region from 0.25 to
            // 0.5 becomes 0.375.
            out.uvs.push_back(reg->u0 + uvs[i] * (reg->u1 - reg->u0));
            out.uvs.push_back(reg->v0 + uvs[i + 1] * (reg->v1 - reg->v0));
        }
        if (!a.contains("vertices") || !Floats(a["vertices"], verts)) {
            error(field + ".vertices", "must be an array of numbers");
            return false;
        }
        // The length alone tells the two forms apart. A weighted vertex takes at least five
        // numbers (a count and one bone's four) against two for a plain one, so a complete
        // weighted list can't match the uv count.
        if (verts.size() == uvs.size()) {
            for (float& v : verts) v *= scale;
            out.vertices = std::move(verts);
        } else {
            // Weighted: per vertex n, then n times (bone, x, y, weight).
            size_t k = 0;
            // Counts the vertices read completely. Every early break leaves it short, which the
            // check after the loop turns into an error.
            int read = 0;
            for (int v = 0; v < out.vertexCount; ++v, ++read) {
                if (k >= verts.size()) break;
                int n = int(verts[k]);
                // Makes sure all of this vertex's bones are present before any is read. With n = 2
                // the vertex takes nine numbers, the count included.
                if (n < 1 || k + 1 + size_t(n) * 4 > verts.size()) break;
                out.weights.push_back(float(n));
                ++k;
                for (int b = 0; b < n; ++b, k += 4) {
                    // Indexes `d.bones` in the order SortBones left it.
                    int bone = int(verts[k]);
                    if (bone < 0 || size_t(bone) >= d.bones.size()) {
                        error(field + ".vertices", "bone index " + std::to_string(bone) + " out of range");
                        return false;
                    }
                    // Only x and y are distances and get scaled. The weights are stored as given
                    // and not normalised to add up to 1.
                    out.weights.insert(out.weights.end(), {float(bone), verts[k + 1] * scale,
                                                           verts[k + 2] * scale, verts[k + 3]});
                }
            }
            // The second test catches numbers left over after the last vertex.
            if (read != out.vertexCount || k != verts.size()) {
                error(field + ".vertices", "must hold x, y per vertex, or the weighted form per vertex");
                return false;
            }
        }
        if (!a.contains("triangles") || !Floats(a["triangles"], tris) || tris.empty() || tris.size() % 3) {
            error(field + ".triangles", "must be vertex indices, three per triangle");
            return false;
        }
        // The range is tested before the cast to unsigned, where a negative index could not be
        // represented. Fractions are cut off, so 1.5 means vertex 1.
        for (float t : tris) {
            if (t < 0 || int(t) >= out.vertexCount) {
                error(field + ".triangles", "index out of range");
                return false;
            }
            out.triangles.push_back(uint32_t(t));
        }
        return true;
    }

    void Skins(const Json& j) {
        // Added even without any skins in the document, so that index 0 exists. A "default" entry
        // in the document is then found by FindSkin and fills this one instead of adding a second.
        d.skins.push_back({"default", {}});
        if (!j.is_object()) return;
        for (auto& [skinName, slots] : j.items()) {
            int skin = d.FindSkin(skinName);
            if (skin < 0) {
                d.skins.push_back({skinName, {}});
                skin = int(d.skins.size()) - 1;
            }
            if (!slots.is_object()) continue;
            for (auto& [slotName, atts] : slots.items()) {
                int slot = d.FindSlot(slotName);
                std::string field = "skins." + skinName + "." + slotName;
                if (slot < 0) {
                    error(field, "unknown slot");
                    continue;
                }
                if (!atts.is_object()) continue;
                for (auto& [attName, a] : atts.items()) {
                    SkeletonAttachment att;
                    if (!Attachment(field + "." + attName, attName, a, att)) continue;
                    // The index is taken before the push, when the size equals the position the
                    // attachment is about to get.
                    d.skins[size_t(skin)].entries[{slot, attName}] = int(d.attachments.size());
                    d.attachments.push_back(std::move(att));
                }
            }
        }
    }

    void Events(const Json& j) {
        if (!j.is_object()) return;
        for (auto& [name, e] : j.items()) {
            SkeletonEventData ev;
            ev.name = name;
            // An entry that isn't an object still defines the event, with zero values and no
            // string.
            if (e.is_object()) {
                ev.intValue = int(Num(e, "int", 0));
                ev.floatValue = Num(e, "float", 0);
                ev.stringValue = e.value("string", std::string());
            }
            d.events.push_back(ev);
        }
    }

    // Keys: [time, values...(, "stepped")].
    bool Timeline(const std::string& field, const Json& keys, SkeletonTimeline& t, float scaleValues) {
        // Appends to `t` key by key and returns false at the first bad key, leaving `t` partly
        // filled; the caller drops the entire timeline in that case.
        if (!keys.is_array() || keys.empty()) {
            error(field, "must be a non-empty array of keys");
            return false;
        }
        int n = t.stride();
        for (size_t i = 0; i < keys.size(); ++i) {
            const Json& k = keys[i];
            std::string kf = field + "[" + std::to_string(i) + "]";
            if (!k.is_array() || k.size() < 2 || !k[0].is_number()) {
                error(kf, "must be [time, value...]");
                return false;
            }
            float time = k[0].get<float>();
            // Equal times are refused as well as descending ones: Evaluate divides by the gap
            // between neighbouring keys.
            if (!t.times.empty() && time <= t.times.back()) {
                error(kf, "key times must ascend");
                return false;
            }
            // Number of elements consumed so far, and so the place where "stepped" may follow. For
            // the translate key [0.5, 10, 20, "stepped"] it ends at 3.
            size_t used = 1;
            if (t.type == SkeletonTimelineType::Attachment) {
                // Anything but a string, such as null, becomes the empty name that hides the slot.
                t.attachments.push_back(k[1].is_string() ? k[1].get<std::string>() : "");
                used = 2;
            } else if (t.type == SkeletonTimelineType::Color) {
                Color c;
                if (!ReadColor(k[1], c)) {
                    error(kf, "not a colour");
                    return false;
                }
                t.values.insert(t.values.end(), {c.r, c.g, c.b, c.a});
                used = 2;
            } else {
                for (int v = 0; v < n; ++v, ++used) {
                    if (used >= k.size() || !k[used].is_number()) {
                        error(kf, "needs " + std::to_string(n) + " value(s)");
                        return false;
                    }
                    t.values.push_back(k[used].get<float>() * scaleValues);
                }
            }
            // Time and stepped flag are pushed together once the values are accepted, so one key
            // index fits all the arrays.
            t.times.push_back(time);
            t.stepped.push_back(used < k.size() && k[used].is_string() &&
                                k[used].get<std::string>() == "stepped");
        }
        return true;
    }

    void Animations(const Json& j) {
        if (!j.is_object()) return;
        for (auto& [name, a] : j.items()) {
            SkeletonAnimationData anim;
            anim.name = name;
            std::string field = "animations." + name;
            if (!a.is_object()) {
                error(field, "must be an object");
                continue;
            }
            // Reads one timeline into the animation. A bad one leaves no trace in the duration,
            // `keyed` or the list, and the other timelines go on.
            auto add = [&](SkeletonTimelineType type, int target, const std::string& f, const Json& keys,
                           float s) {
                SkeletonTimeline t;
                t.type = type, t.target = target;
                if (!Timeline(f, keys, t, s)) return;
                anim.duration = std::max(anim.duration, t.times.back());
                anim.keyed.push_back(uint32_t(type) << 24 | uint32_t(target));
                anim.timelines.push_back(std::move(t));
            };
            if (auto bones = a.find("bones"); bones != a.end() && bones->is_object())
                for (auto& [boneName, tl] : bones->items()) {
                    int bone = d.FindBone(boneName);
                    std::string bf = field + ".bones." + boneName;
                    if (bone < 0 || !tl.is_object()) {
                        error(bf, bone < 0 ? "unknown bone" : "must be an object");
                        continue;
                    }
                    for (auto& [kind, keys] : tl.items()) {
                        // Of the bone timelines, only translate passes on the document scale, as
                        // its keys are distances.
                        if (kind == "rotate")
                            add(SkeletonTimelineType::Rotate, bone, bf + ".rotate", keys, 1);
                        else if (kind == "translate")
                            add(SkeletonTimelineType::Translate, bone, bf + ".translate", keys, scale);
                        else if (kind == "scale")
                            add(SkeletonTimelineType::Scale, bone, bf + ".scale", keys, 1);
                        else
                            error(bf + "." + kind, "unknown timeline");
                    }
                }
            if (auto slots = a.find("slots"); slots != a.end() && slots->is_object())
                for (auto& [slotName, tl] : slots->items()) {
                    int slot = d.FindSlot(slotName);
                    std::string sf = field + ".slots." + slotName;
                    if (slot < 0 || !tl.is_object()) {
                        error(sf, slot < 0 ? "unknown slot" : "must be an object");
                        continue;
                    }
                    for (auto& [kind, keys] : tl.items()) {
                        if (kind == "color")
                            add(SkeletonTimelineType::Color, slot, sf + ".color", keys, 1);
                        else if (kind == "attachment")
                            add(SkeletonTimelineType::Attachment, slot, sf + ".attachment", keys, 1);
                        else
                            error(sf + "." + kind, "unknown timeline");
                    }
                }
            if (auto evs = a.find("events"); evs != a.end() && evs->is_array())
                for (size_t i = 0; i < evs->size(); ++i) {
                    const Json& e = (*evs)[i];
                    std::string ef = field + ".events[" + std::to_string(i) + "]";
                    if (!e.is_array() || e.size() < 2 || !e[0].is_number() || !e[1].is_string()) {
                        error(ef, "must be [time, name(, string)]");
                        continue;
                    }
                    std::string evName = e[1].get<std::string>();
                    // Event keys are matched against the declared events, which is why Events has
                    // to run first.
                    auto it = std::find_if(d.events.begin(), d.events.end(),
                                           [&](auto& x) { return x.name == evName; });
                    if (it == d.events.end()) {
                        error(ef, "unknown event '" + evName + "'");
                        continue;
                    }
                    SkeletonEvent ev;
                    ev.time = e[0].get<float>();
                    // Points into `d.events`, so that vector must not grow or reallocate for as
                    // long as the animations are in use.
                    ev.data = &*it;
                    // The numbers come from the event's definition; a key can override only the
                    // string, with its third element.
                    ev.intValue = it->intValue, ev.floatValue = it->floatValue;
                    ev.stringValue =
                        e.size() > 2 && e[2].is_string() ? e[2].get<std::string>() : it->stringValue;
                    anim.events.push_back(ev);
                    // An event after the last key lengthens the animation: keys up to 1.0 and an
                    // event at 1.2 give a duration of 1.2.
                    anim.duration = std::max(anim.duration, ev.time);
                }
            // A stable sort, so events at the same time keep their document order.
            std::stable_sort(anim.events.begin(), anim.events.end(),
                             [](auto& x, auto& y) { return x.time < y.time; });
            // SkeletonAnimationData::Keys searches this list by halves and needs it sorted.
            std::sort(anim.keyed.begin(), anim.keyed.end());
            d.animations.push_back(std::move(anim));
        }
    }
};

}  // namespace

std::unique_ptr<SkeletonData> SkeletonData::FromJson(const Json& j, std::string name,
                                                     const TextureFn& texture, const ErrorFn& error) {
    if (!j.is_object()) {
        error("", "a skeleton must be a JSON object");
        return nullptr;
    }
    auto d = std::make_unique<SkeletonData>(std::move(name));
    Reader r{*d, error, Num(j, "scale", 1)};
    // A missing "bones" is passed on as null, so that Bones reports it like any other wrong value.
    if (!r.Bones(j.contains("bones") ? j["bones"] : Json())) return nullptr;
    if (j.contains("atlas")) r.Atlas(j["atlas"], texture);
    if (j.contains("slots")) r.Slots(j["slots"]);
    // Called even without a "skins" entry, because it also creates the default skin. It needs the
    // regions, slots and final bone order from the calls above.
    r.Skins(j.contains("skins") ? j["skins"] : Json());
    // Events before the animations that name them; the event list must not move afterwards.
    if (j.contains("events")) r.Events(j["events"]);
    // This may reallocate the list, so it has to come before Animations stores pointers into it.
    d->events.shrink_to_fit();
    if (j.contains("animations")) r.Animations(j["animations"]);
    d->defaultMix = std::max(0.0f, Num(j, "defaultMix", 0));
    // Negative durations become 0, and so do missing ones, which do not fall back to defaultMix.
    // When a pair is listed twice, the later entry wins. The animation names are not checked here.
    if (auto mix = j.find("mix"); mix != j.end() && mix->is_array())
        for (auto& m : *mix) {
            if (m.is_object() && m.contains("from") && m["from"].is_string() && m.contains("to") &&
                m["to"].is_string())
                d->mixes[{m["from"].get<std::string>(), m["to"].get<std::string>()}] =
                    std::max(0.0f, Num(m, "duration", 0));
            else
                error("mix", "entries must be {\"from\", \"to\", \"duration\"}");
        }
    return d;
}

}  // namespace engine
