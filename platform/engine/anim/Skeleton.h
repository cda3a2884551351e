// A posed instance of SkeletonData, and the animation state that plays its animations on
// tracks.
//
// Each update the state resets the pose to the setup pose and applies its tracks in
// ascending order, each over what the tracks below left: a property an animation keys takes
// the animation's value, the others keep theirs. While a track mixes from its previous entry
// into a new one over `mixDuration` seconds, a property is the blend of its value under the
// old entry and under the new one (the value below the track where an entry does not key it),
// by the fraction of the mix that has passed; rotations blend the short way round. Slot
// attachments follow the new entry at once.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonData.h"

namespace engine {

// A 2D affine transform: x' = a x + b y + worldX, y' = c x + d y + worldY.
struct SkeletonBonePose {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    Vector2 LocalToWorld(Vector2 p) const { return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY}; }
    // The world rotation of the bone's x axis, in degrees.
    float worldRotation() const;
};

struct SkeletonSlot {
    Color color = Color::white();
    int attachment = -1;  // index into the data's attachments
};

struct SkeletonVertex {
    Vector2 position{0};
    Vector2 uv{0};
    Color32 color{255, 255, 255, 255};
};

class Skeleton {
public:
    explicit Skeleton(const SkeletonData* data);

    const SkeletonData* data() const { return m_data; }
    bool alive() const { return m_alive.get() != nullptr; }
    std::vector<SkeletonBonePose> bones;
    std::vector<SkeletonSlot> slots;
    // The tint: multiplies every slot's colour.
    Color color = Color::white();

    int FindBone(const std::string& name) const { return m_data->FindBone(name); }
    SkeletonBonePose* FindBonePose(const std::string& name);
    // The skin whose attachments are looked up first ("default" after it); false for an
    // unknown skin (the skin stays).
    bool SetSkin(const std::string& name);
    const std::string& skinName() const;
    // The attachment `name` of a slot in the current skin or the default skin; -1 for none.
    int FindAttachment(int slot, const std::string& name) const;
    // Shows `attachment` on the slot ("" hides it); false when the skins have no such attachment.
    bool SetAttachment(const std::string& slot, const std::string& attachment);

    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    void UpdateWorldTransform();

    // The visible attachments in draw order as vertices (bone world space, colours times the
    // slot, attachment and skeleton colours) and triangles (indices from `base`). Appends.
    void BuildMesh(std::vector<SkeletonVertex>& vertices, std::vector<uint32_t>& indices) const;

private:
    const SkeletonData* m_data;
    Ref<SkeletonData> m_alive;
    int m_skin = 0;
};

class SkeletonAnimationState;

struct SkeletonTrackEntry : std::enable_shared_from_this<SkeletonTrackEntry> {
    const SkeletonAnimationData* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    float timeScale = 1;
    float delay = 0;        // seconds after the previous entry started (queued entries)
    float trackTime = 0;    // seconds played
    float mixDuration = 0;  // seconds of the mix from the previous entry
    float mixTime = 0;
    std::shared_ptr<SkeletonTrackEntry> mixingFrom;
    bool fresh = true;  // not updated yet: its first update passes its start time
    const std::string& animationName() const;
    float animationTime() const;  // the time into the animation (wrapped when looping)
    bool IsComplete() const { return animation && trackTime >= animation->duration; }

    template <class M>
    static void Describe(M& m) {
        m.Property("animationName", [](SkeletonTrackEntry& e) { return e.animationName(); })
            .ReadOnlyField("trackIndex", &SkeletonTrackEntry::trackIndex)
            .Field("loop", &SkeletonTrackEntry::loop)
            .Field("timeScale", &SkeletonTrackEntry::timeScale)
            .Field("trackTime", &SkeletonTrackEntry::trackTime)
            .Field("mixDuration", &SkeletonTrackEntry::mixDuration)
            .ReadOnlyField("delay", &SkeletonTrackEntry::delay)
            .Property("animationTime", &SkeletonTrackEntry::animationTime)
            .Method("IsComplete", &SkeletonTrackEntry::IsComplete);
    }
};

class SkeletonAnimationState {
public:
    explicit SkeletonAnimationState(const SkeletonData* data);

    // The calls that need the data, and the callbacks, are bound beside.
    template <class M>
    static void Describe(M& m) {
        m.Field("timeScale", &SkeletonAnimationState::timeScale)
            .Method("GetCurrent", &SkeletonAnimationState::GetCurrent);
    }

    const SkeletonData* data() const { return m_data; }
    // False once the data is gone (the state then does nothing useful; scripts check it).
    bool alive() const { return m_alive.get() != nullptr; }
    // Multiplies every track's time.
    float timeScale = 1;

    // Plays `name` on `track` at once, replacing what the track played (mixing from it for
    // the data's mix duration) and dropping the track's queue. An unknown name logs one
    // warning and changes nothing (null).
    std::shared_ptr<SkeletonTrackEntry> SetAnimation(int track, const std::string& name, bool loop);
    // Queues `name` on `track`: it starts `delay` seconds after the entry before it started;
    // a delay of 0 or less counts from the end of that entry's first pass instead. On an
    // empty track it starts after `delay` seconds.
    std::shared_ptr<SkeletonTrackEntry> AddAnimation(int track, const std::string& name, bool loop,
                                                     float delay);
    std::shared_ptr<SkeletonTrackEntry> GetCurrent(int track) const;
    void ClearTrack(int track);
    void ClearTracks();
    int trackCount() const { return int(m_tracks.size()); }

    // Advances the tracks by `seconds` (times timeScale and each entry's), starting queued
    // entries whose time has come, and then reports starts, events and completions.
    void Update(float seconds);
    // Poses the skeleton from the tracks (setup pose first) and updates its world transforms.
    void Apply(Skeleton& skeleton) const;

    // Callbacks: an entry starts (becomes current), completes a pass (each loop), ends
    // (replaced or cleared); an event key is passed (once per pass).
    std::function<void(SkeletonTrackEntry&)> onStart, onComplete, onEnd;
    std::function<void(SkeletonTrackEntry&, const SkeletonEvent&)> onEvent;

private:
    struct Track {
        std::shared_ptr<SkeletonTrackEntry> current;
        std::deque<std::shared_ptr<SkeletonTrackEntry>> queue;
        float waited = 0;  // seconds an empty track has waited for its first queued entry
    };
    struct Pending {
        enum Kind { Start, Complete, End, Event } kind;
        std::shared_ptr<SkeletonTrackEntry> entry;
        const SkeletonEvent* event = nullptr;
    };
    const SkeletonAnimationData* Find(const std::string& name) const;
    Track& TrackAt(int track);
    void MakeCurrent(Track& t, int index, std::shared_ptr<SkeletonTrackEntry> e, float leftover);
    void Advance(const std::shared_ptr<SkeletonTrackEntry>& e, float from, float to);
    void Dispatch();

    const SkeletonData* m_data;
    Ref<SkeletonData> m_alive;
    std::vector<Track> m_tracks;
    std::vector<Pending> m_pending;
    bool m_dispatching = false;
};

}  // namespace engine
