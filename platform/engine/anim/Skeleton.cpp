/*
 * Plays keyed 2D bone animations on numbered tracks and turns the resulting pose into triangles. A
 * frame runs in order: SkeletonAnimationState::Update moves the track times and starts queued
 * entries, Apply rebuilds the local pose from the setup pose and finishes with
 * UpdateWorldTransform, and BuildMesh reads the world matrices this leaves. Later steps work on
 * stale values if an earlier one is left out. Track changes do not call back directly: they append
 * to m_pending, and Dispatch delivers the list once the tracks are consistent, so a callback can
 * start or clear animations itself.
 */
#include "engine/anim/Skeleton.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"

namespace engine {

namespace {

// Maps an angle to [-180, 180). fmod keeps the sign of its input, hence the correction: -190 gives
// -10, then 350, then 170.
float Wrap180(float deg) {
    deg = std::fmod(deg + 180.0f, 360.0f);
    if (deg < 0) deg += 360.0f;
    return deg - 180.0f;
}

Color32 ToBytes(const Color& c) {
    // Clamping first keeps tints above 1 from wrapping round in the byte; 0.5 becomes 127.5 and
    // rounds to 128.
    auto ch = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// Applies one timeline at `time` with weight `alpha` over the current pose.
void ApplyTimeline(const SkeletonTimeline& t, float time, float alpha, Skeleton& s) {
    const SkeletonData& d = *s.data();
    float v[4];
    switch (t.type) {
        case SkeletonTimelineType::Rotate: {
            t.Evaluate(time, v);
            SkeletonBonePose& b = s.bones[size_t(t.target)];
            // Rotation keys are offsets from the setup angle. Wrapping the difference takes the
            // short way: from 170 to -170 the difference of -340 becomes +20, so half weight gives
            // 180, not 0.
            float target = d.bones[size_t(t.target)].rotation + v[0];
            b.rotation += Wrap180(target - b.rotation) * alpha;
            break;
        }
        case SkeletonTimelineType::Translate: {
            t.Evaluate(time, v);
            SkeletonBonePose& b = s.bones[size_t(t.target)];
            const SkeletonBoneData& setup = d.bones[size_t(t.target)];
            // Keys are offsets from the setup position, while the blend starts from the current
            // pose. With setup 10, key 5, current 12 and alpha 0.5, x becomes 12 + (15 - 12) * 0.5
            // = 13.5.
            b.x += (setup.x + v[0] - b.x) * alpha;
            b.y += (setup.y + v[1] - b.y) * alpha;
            break;
        }
        case SkeletonTimelineType::Scale: {
            t.Evaluate(time, v);
            SkeletonBonePose& b = s.bones[size_t(t.target)];
            const SkeletonBoneData& setup = d.bones[size_t(t.target)];
            // Scale keys are factors on the setup scale, so a key of 1 means the setup size.
            b.scaleX += (setup.scaleX * v[0] - b.scaleX) * alpha;
            b.scaleY += (setup.scaleY * v[1] - b.scaleY) * alpha;
            break;
        }
        case SkeletonTimelineType::Color: {
            t.Evaluate(time, v);
            Color& c = s.slots[size_t(t.target)].color;
            // Colour keys are absolute and replace the setup colour instead of multiplying it.
            c = Color::Lerp(c, Color(v[0], v[1], v[2], v[3]), alpha);
            break;
        }
        case SkeletonTimelineType::Attachment: {
            const std::string& name = t.attachments[t.KeyAt(time)];
            // Names cannot be blended, so alpha plays no part here. The name is resolved through
            // the skeleton's current skin on each call; an empty or unknown name hides the slot.
            s.slots[size_t(t.target)].attachment = name.empty() ? -1 : s.FindAttachment(t.target, name);
            break;
        }
    }
}

}  // namespace

float SkeletonBonePose::worldRotation() const {
    // (a, c) is where the bone's x axis lands in world space, so parent rotation and mirroring are
    // included. The result lies between -180 and 180.
    return std::atan2(c, a) / math::Deg2Rad;
}

// `data` must not be null, since its sizes are read at once. m_alive refers to the same object as
// m_data and exists so that alive() can tell when it is gone; the const_cast just fits the Ref
// type.
Skeleton::Skeleton(const SkeletonData* data) : m_data(data), m_alive(const_cast<SkeletonData*>(data)) {
    bones.resize(data->bones.size());
    slots.resize(data->slots.size());
    SetToSetupPose();
    UpdateWorldTransform();
}

SkeletonBonePose* Skeleton::FindBonePose(const std::string& name) {
    int i = m_data->FindBone(name);
    return i < 0 ? nullptr : &bones[size_t(i)];
}

bool Skeleton::SetSkin(const std::string& name) {
    int s = m_data->FindSkin(name);
    if (s < 0) return false;
    // Slots keep the attachment indices they already have. The new skin shows once they are
    // resolved again, by SetSlotsToSetupPose, SetAttachment or the next Apply.
    m_skin = s;
    return true;
}

const std::string& Skeleton::skinName() const {
    return m_data->skins[size_t(m_skin)].name;
}

int Skeleton::FindAttachment(int slot, const std::string& name) const {
    // The current skin wins and skin 0 is the fallback, so a skin needs entries just for what it
    // changes.
    for (int skin : {m_skin, 0}) {
        const auto& entries = m_data->skins[size_t(skin)].entries;
        auto it = entries.find({slot, name});
        if (it != entries.end()) return it->second;
    }
    return -1;
}

bool Skeleton::SetAttachment(const std::string& slot, const std::string& attachment) {
    int s = m_data->FindSlot(slot);
    if (s < 0) return false;
    int a = attachment.empty() ? -1 : FindAttachment(s, attachment);
    // An unknown name leaves the slot as it was. A successful change lasts until the next Apply,
    // which resets the slots.
    if (!attachment.empty() && a < 0) return false;
    slots[size_t(s)].attachment = a;
    return true;
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

// Writes the local values; the world matrices stay as they were until UpdateWorldTransform.
void Skeleton::SetBonesToSetupPose() {
    for (size_t i = 0; i < bones.size(); ++i) {
        const SkeletonBoneData& b = m_data->bones[i];
        SkeletonBonePose& p = bones[i];
        p.x = b.x, p.y = b.y, p.rotation = b.rotation, p.scaleX = b.scaleX, p.scaleY = b.scaleY;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    for (size_t i = 0; i < slots.size(); ++i) {
        const SkeletonSlotData& s = m_data->slots[i];
        slots[i].color = s.color;
        slots[i].attachment = s.attachment.empty() ? -1 : FindAttachment(int(i), s.attachment);
    }
}

void Skeleton::UpdateWorldTransform() {
    // A single pass is enough because it relies on the data listing parents before their children;
    // otherwise a child would use its parent's matrix from the previous pose.
    for (size_t i = 0; i < bones.size(); ++i) {
        SkeletonBonePose& b = bones[i];
        float r = b.rotation * math::Deg2Rad, cs = std::cos(r), sn = std::sin(r);
        float la = cs * b.scaleX, lb = -sn * b.scaleY, lc = sn * b.scaleX, ld = cs * b.scaleY;
        int parent = m_data->bones[i].parent;
        if (parent < 0) {
            b.a = la, b.b = lb, b.c = lc, b.d = ld, b.worldX = b.x, b.worldY = b.y;
            continue;
        }
        const SkeletonBonePose& p = bones[size_t(parent)];
        b.a = p.a * la + p.b * lc;
        b.b = p.a * lb + p.b * ld;
        b.c = p.c * la + p.d * lc;
        b.d = p.c * lb + p.d * ld;
        // The child's offset goes through the parent's matrix. A parent at (10, 0) turned by 90
        // degrees has a=0, b=-1, c=1, d=0, so a child at x=5 lands at (10, 5).
        b.worldX = p.a * b.x + p.b * b.y + p.worldX;
        b.worldY = p.c * b.x + p.d * b.y + p.worldY;
    }
}

void Skeleton::BuildMesh(std::vector<SkeletonVertex>& vertices, std::vector<uint32_t>& indices) const {
    for (size_t s = 0; s < slots.size(); ++s) {
        int ai = slots[s].attachment;
        if (ai < 0) continue;
        const SkeletonAttachment& att = m_data->attachments[size_t(ai)];
        Color32 col = ToBytes(color * slots[s].color * att.color);
        // The attachment's indices count from its own first vertex, so they are shifted by what
        // the buffer already holds. `out` must be taken after the resize, which may move the
        // storage.
        uint32_t base = uint32_t(vertices.size());
        vertices.resize(base + size_t(att.vertexCount));
        SkeletonVertex* out = vertices.data() + base;
        if (att.weights.empty()) {
            const SkeletonBonePose& bone = bones[size_t(m_data->slots[s].bone)];
            for (int v = 0; v < att.vertexCount; ++v) {
                out[v].position =
                    bone.LocalToWorld({att.vertices[size_t(2 * v)], att.vertices[size_t(2 * v + 1)]});
                out[v].uv = {att.uvs[size_t(2 * v)], att.uvs[size_t(2 * v + 1)]};
                out[v].color = col;
            }
        } else {
            // Weights are one packed stream: a bone count per vertex, then that many groups of
            // bone index, x, y and weight. The cursor runs on from vertex to vertex, so none may
            // be skipped. The stream 2, 0,1,0,0.75, 3,2,0,0.25 gives 0.75 of bone 0's point (1, 0)
            // plus 0.25 of bone 3's point (2, 0).
            const float* w = att.weights.data();
            for (int v = 0; v < att.vertexCount; ++v) {
                int n = int(*w++);
                Vector2 p{0};
                for (int k = 0; k < n; ++k, w += 4)
                    p += bones[size_t(w[0])].LocalToWorld({w[1], w[2]}) * w[3];
                out[v].position = p;
                out[v].uv = {att.uvs[size_t(2 * v)], att.uvs[size_t(2 * v + 1)]};
                out[v].color = col;
            }
        }
        for (uint32_t i : att.triangles) indices.push_back(base + i);
    }
}

const std::string& SkeletonTrackEntry::animationName() const {
    // The function returns a reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    return animation ? animation->name : none;
}

float SkeletonTrackEntry::animationTime() const {
    if (!animation) return 0;
    float d = animation->duration;
    // With duration 2 and trackTime 5, a looping entry reads time 1, while a non-looping one holds
    // its end at 2.
    if (loop && d > 0) return std::fmod(trackTime, d);
    return std::min(trackTime, d);
}

SkeletonAnimationState::SkeletonAnimationState(const SkeletonData* data)
    : m_data(data), m_alive(const_cast<SkeletonData*>(data)) {}

const SkeletonAnimationData* SkeletonAnimationState::Find(const std::string& name) const {
    const SkeletonAnimationData* a = m_data ? m_data->FindAnimation(name) : nullptr;
    if (!a)
        Debug::LogWarning("Skeleton '" + (m_data ? m_data->name() : std::string()) +
                          "': no animation named '" + name + "'");
    return a;
}

SkeletonAnimationState::Track& SkeletonAnimationState::TrackAt(int track) {
    // `track` must not be negative. Growing the vector may move the tracks, so a Track reference
    // held from before is no longer valid.
    if (size_t(track) >= m_tracks.size()) m_tracks.resize(size_t(track) + 1);
    return m_tracks[size_t(track)];
}

std::shared_ptr<SkeletonTrackEntry> SkeletonAnimationState::SetAnimation(int track, const std::string& name,
                                                                         bool loop) {
    if (track < 0) return nullptr;
    const SkeletonAnimationData* anim = Find(name);
    // The lookup comes before TrackAt, so an unknown name neither creates a track nor drops a
    // queue.
    if (!anim) return nullptr;
    Track& t = TrackAt(track);
    t.queue.clear();
    t.waited = 0;
    auto e = std::make_shared<SkeletonTrackEntry>();
    e->animation = anim;
    e->loop = loop;
    MakeCurrent(t, track, e, 0);
    // Runs last, when the track is complete. Outside a running dispatch, onStart is therefore
    // called before the caller receives the entry.
    Dispatch();
    return e;
}

std::shared_ptr<SkeletonTrackEntry> SkeletonAnimationState::AddAnimation(int track, const std::string& name,
                                                                         bool loop, float delay) {
    if (track < 0) return nullptr;
    const SkeletonAnimationData* anim = Find(name);
    if (!anim) return nullptr;
    Track& t = TrackAt(track);
    auto e = std::make_shared<SkeletonTrackEntry>();
    e->animation = anim;
    e->loop = loop;
    e->trackIndex = track;
    const SkeletonTrackEntry* last = !t.queue.empty() ? t.queue.back().get() : t.current.get();
    // A delay of 0 or less is counted from the end of the last queued entry, or of the current
    // one: duration 2 and delay -0.5 give 1.5. Without either, the entry starts on the next
    // Update.
    if (last && delay <= 0) delay += last->animation->duration;
    e->delay = std::max(delay, 0.0f);
    t.queue.push_back(e);
    return e;
}

std::shared_ptr<SkeletonTrackEntry> SkeletonAnimationState::GetCurrent(int track) const {
    return track >= 0 && size_t(track) < m_tracks.size() ? m_tracks[size_t(track)].current : nullptr;
}

void SkeletonAnimationState::ClearTrack(int track) {
    if (track < 0 || size_t(track) >= m_tracks.size()) return;
    Track& t = m_tracks[size_t(track)];
    t.queue.clear();
    // Resetting the wait makes an entry queued later serve its full delay.
    t.waited = 0;
    if (t.current) m_pending.push_back({Pending::End, t.current});
    t.current.reset();
    Dispatch();
}

void SkeletonAnimationState::ClearTracks() {
    // ClearTrack can run callbacks that add tracks, so the loop uses indices and reads the size
    // anew.
    for (size_t i = 0; i < m_tracks.size(); ++i) ClearTrack(int(i));
}

// Installs `e` on the track and records End for the old entry before Start for the new one.
// `leftover` is the time by which the start was missed; playing it here keeps chained animations
// from drifting by part of a frame.
void SkeletonAnimationState::MakeCurrent(Track& t, int index, std::shared_ptr<SkeletonTrackEntry> e,
                                         float leftover) {
    e->trackIndex = index;
    if (t.current) {
        auto from = t.current;
        from->mixingFrom.reset();  // one level of mixing: the entry before it is let go
        e->mixDuration = m_data->MixDuration(from->animationName(), e->animationName());
        // With no mix time the old entry is not kept, and Apply uses the new one at full weight.
        if (e->mixDuration > 0) e->mixingFrom = from;
        m_pending.push_back({Pending::End, from});
    }
    t.current = e;
    m_pending.push_back({Pending::Start, e});
    if (leftover > 0) {
        e->trackTime = leftover;
        e->mixTime = leftover;
        Advance(e, 0, leftover);
    }
}

// Records the events and completions in the span (from, to]. The open start keeps a key on the
// boundary between two updates from being reported twice; `fresh` closes it once, so a key at time
// 0 is not lost.
void SkeletonAnimationState::Advance(const std::shared_ptr<SkeletonTrackEntry>& e, float from, float to) {
    const SkeletonAnimationData& a = *e->animation;
    bool includeFrom = e->fresh;  // the entry's first update also passes its start time
    e->fresh = false;
    auto passed = [&](float t) { return (t > from || (includeFrom && t == from)) && t <= to; };
    auto event = [&](const SkeletonEvent& ev) { m_pending.push_back({Pending::Event, e, &ev}); };
    float d = a.duration;
    if (!e->loop || d <= 0) {
        for (auto& ev : a.events)
            if (passed(ev.time)) event(ev);
        // trackTime keeps growing past the end, but it crosses `d` in one span, so completion is
        // reported once.
        if (passed(d)) m_pending.push_back({Pending::Complete, e});
        return;
    }
    // Walks the loop passes the span touches. With d=2, from=1.5 and to=4.5 these are passes 0 to
    // 2, and completions fall at 2 and 4. The limit of 1000 passes bounds the work of one huge
    // step.
    int firstPass = std::max(int(std::floor(from / d)), 0), lastPass = int(std::floor(to / d));
    for (int pass = firstPass; pass <= lastPass && pass - firstPass < 1000; ++pass) {
        float offset = float(pass) * d;
        for (auto& ev : a.events)
            if (passed(offset + ev.time)) event(ev);
        float end = offset + d;
        if (end > from && end <= to) m_pending.push_back({Pending::Complete, e});
    }
}

void SkeletonAnimationState::Update(float seconds) {
    float dt = std::max(seconds, 0.0f) * timeScale;
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        Track& t = m_tracks[i];
        if (!t.current) {
            if (t.queue.empty()) continue;
            t.waited += dt;
            // Time beyond the delay is carried into the entry: delay 0.5 and waited 0.6 leave 0.1
            // seconds, scaled by the entry's own speed.
            if (t.waited < t.queue.front().get()->delay) continue;
            auto next = t.queue.front();
            t.queue.pop_front();
            float leftover = (t.waited - next->delay) * next->timeScale;
            t.waited = 0;
            MakeCurrent(t, int(i), next, leftover);
            // MakeCurrent advances just for a positive leftover, so keys at time 0 are recorded
            // here for an exact start.
            if (leftover <= 0) Advance(next, 0, 0);
            continue;
        }
        auto e = t.current;
        float old = e->trackTime;
        float step = dt * e->timeScale;
        e->trackTime += step;
        // A reference, so the reset below releases the entry's own pointer. The outgoing entry
        // moves its time without Advance and so reports no more events; the mix runs on dt, not on
        // the entry's speed.
        if (auto& from = e->mixingFrom) {
            from->trackTime += dt * from->timeScale;
            e->mixTime += dt;
            if (e->mixTime >= e->mixDuration) from.reset();
        }
        // Comes before the switch below, so the old entry's last events precede its End. A fresh
        // entry advances even on a zero step.
        if (step > 0 || e->fresh) Advance(e, old, e->trackTime);
        if (!t.queue.empty() && e->trackTime >= t.queue.front()->delay) {
            auto next = t.queue.front();
            t.queue.pop_front();
            // The overshoot is in the old entry's track time; dividing by its speed gives seconds
            // again. An overshoot of 0.1 at speed 2 is 0.05 seconds for the next entry. The lower
            // bound avoids dividing by zero.
            float leftover = (e->trackTime - next->delay) / std::max(e->timeScale, 1e-6f) * next->timeScale;
            MakeCurrent(t, int(i), next, leftover);
            if (leftover <= 0) Advance(next, 0, 0);
        }
    }
    Dispatch();
}

void SkeletonAnimationState::Dispatch() {
    // A call made from inside a callback returns here; the outer loop picks up what it added.
    if (m_dispatching) return;
    m_dispatching = true;
    while (!m_pending.empty()) {
        std::vector<Pending> batch;
        // Callbacks may append to m_pending, so the loop walks a detached batch. Entries are held
        // by shared_ptr and outlive their removal from a track.
        batch.swap(m_pending);
        for (auto& p : batch) {
            if (!p.entry) continue;
            switch (p.kind) {
                case Pending::Start:
                    if (onStart) onStart(*p.entry);
                    break;
                case Pending::Complete:
                    if (onComplete) onComplete(*p.entry);
                    break;
                case Pending::End:
                    if (onEnd) onEnd(*p.entry);
                    break;
                case Pending::Event:
                    if (onEvent) onEvent(*p.entry, *p.event);
                    break;
            }
        }
    }
    m_dispatching = false;
}

void SkeletonAnimationState::Apply(Skeleton& s) const {
    s.SetToSetupPose();
    for (const Track& t : m_tracks) {
        const SkeletonTrackEntry* e = t.current.get();
        if (!e || !e->animation) continue;
        float time = e->animationTime();
        const SkeletonTrackEntry* from = e->mixingFrom.get();
        if (from && e->mixDuration > 0) {
            float a = std::clamp(e->mixTime / e->mixDuration, 0.0f, 1.0f);
            float fromTime = from->animationTime();
            for (auto& tl : from->animation->timelines) {
                if (tl.type == SkeletonTimelineType::Attachment) continue;
                // Where both entries key a property, the old one goes in at full weight and the
                // new one blends over it: old 10, new 30 and a=0.25 give 15. Weighting the old one
                // by 0.75 as well would let the setup value leak in. A property just the old entry
                // keys fades out by 1 - a.
                ApplyTimeline(tl, fromTime, e->animation->Keys(tl.type, tl.target) ? 1.0f : 1.0f - a, s);
            }
            for (auto& tl : e->animation->timelines)
                ApplyTimeline(tl, time, tl.type == SkeletonTimelineType::Attachment ? 1.0f : a, s);
        } else {
            for (auto& tl : e->animation->timelines) ApplyTimeline(tl, time, 1.0f, s);
        }
    }
    s.UpdateWorldTransform();
}

}  // namespace engine
