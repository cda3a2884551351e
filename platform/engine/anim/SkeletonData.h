// Skeletal 2D animation data, read from our JSON format (docs/characters.md): bones (a
// tree, each with a parent, a length and a local transform), slots (draw order, colour,
// attachment), skins of region and mesh attachments cut from one atlas texture, events,
// and animations of bone rotate/translate/scale, slot colour and slot attachment
// timelines. Skeleton.h poses it; SkeletonAnimationState.h plays its animations.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Texture2D.h"

namespace engine {

struct SkeletonBoneData {
    std::string name;
    int parent = -1;  // index of the parent bone (parents come first); -1 for the root
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;  // degrees for the rotation
};

struct SkeletonSlotData {
    std::string name;
    int bone = 0;
    Color color = Color::white();
    std::string attachment;  // the attachment shown in the setup pose ("" for none)
};

enum class SkeletonAttachmentType { Region, Mesh };

struct SkeletonAttachment {
    SkeletonAttachmentType type = SkeletonAttachmentType::Region;
    std::string name;
    Color color = Color::white();
    // Region: the four corners in bone space (x, y pairs: bottom-left, bottom-right,
    // top-right, top-left). Unweighted mesh: x, y per vertex in the slot bone's space.
    std::vector<float> vertices;
    // Weighted mesh: per vertex the bone count n, then n times (bone, x, y, weight), x and y
    // in that bone's space. Empty for unweighted attachments.
    std::vector<float> weights;
    std::vector<float> uvs;  // u, v per vertex in the atlas texture
    std::vector<uint32_t> triangles;
    int vertexCount = 0;
};

enum class SkeletonTimelineType : uint8_t { Rotate, Translate, Scale, Color, Attachment };

// Keys of one property of one bone or slot. Rotate keys are degrees added to the setup
// rotation, translate keys are added to the setup position, scale keys multiply the setup
// scale, colour keys replace the slot colour, attachment keys name the attachment shown.
struct SkeletonTimeline {
    SkeletonTimelineType type = SkeletonTimelineType::Rotate;
    int target = 0;  // bone or slot index
    std::vector<float> times;
    std::vector<float> values;             // `stride` floats per key
    std::vector<uint8_t> stepped;          // per key: hold the value until the next key
    std::vector<std::string> attachments;  // attachment keys ("" hides the slot)
    int stride() const;
    // Key index for time t: the last key at or before t (0 before the first key).
    size_t KeyAt(float t) const;
    // The value at t (linear between keys unless stepped; held before the first and after the last).
    void Evaluate(float t, float* out) const;
};

struct SkeletonEventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct SkeletonEvent {
    float time = 0;
    const SkeletonEventData* data = nullptr;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0;
    std::vector<SkeletonTimeline> timelines;
    std::vector<SkeletonEvent> events;  // by time
    std::vector<uint32_t> keyed;        // sorted (type << 24 | target) of its timelines
    bool Keys(SkeletonTimelineType type, int target) const;
};

struct SkeletonAtlasRegion {
    std::string name;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // in the texture (v up)
    float width = 0, height = 0;           // pixels
};

class SkeletonData final : public Object {
public:
    explicit SkeletonData(std::string name = {}) : Object(std::move(name)) {}

    template <class M>
    static void Describe(M& m) {
        m.Property("animationNames", &SkeletonData::animationNames)
            .Method("FindAnimation",
                    [](SkeletonData& d, const std::string& n) { return d.FindAnimation(n) != nullptr; });
    }

    std::vector<SkeletonBoneData> bones;
    std::vector<SkeletonSlotData> slots;
    std::vector<SkeletonAttachment> attachments;
    // Skins: per skin, (slot, attachment name) -> index in `attachments`. Skin 0 is "default".
    struct Skin {
        std::string name;
        std::map<std::pair<int, std::string>, int> entries;
    };
    std::vector<Skin> skins;
    std::vector<SkeletonEventData> events;
    std::vector<SkeletonAnimationData> animations;
    std::vector<SkeletonAtlasRegion> regions;
    Ref<Texture2D> texture;  // the atlas page
    float defaultMix = 0;
    std::map<std::pair<std::string, std::string>, float> mixes;  // (from, to) -> seconds

    int FindBone(const std::string& name) const;
    int FindSlot(const std::string& name) const;
    int FindSkin(const std::string& name) const;
    const SkeletonAnimationData* FindAnimation(const std::string& name) const;
    float MixDuration(const std::string& from, const std::string& to) const;
    std::vector<std::string> animationNames() const;

    // Builds the data from its JSON document. Problems with one part are reported through
    // `error(field, message)` and that part is skipped; none when the document cannot make a
    // skeleton (not an object, no bones, an unknown parent, bones that form a cycle).
    using ErrorFn = std::function<void(const std::string& field, const std::string& message)>;
    using TextureFn = std::function<Texture2D*(const std::string& assetPath)>;
    static std::unique_ptr<SkeletonData> FromJson(const nlohmann::ordered_json& j, std::string name,
                                                  const TextureFn& texture, const ErrorFn& error);
};

}  // namespace engine
