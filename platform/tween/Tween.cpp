#include "tween/Tween.h"

#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"

namespace tween {

using engine::Object;
using engine::ObjectId;
using engine::Transform;
using engine::Vector3;

namespace {

enum Flags : uint8_t {
    kLive = 1,
    kStarted = 2,
    kPaused = 4,
    kUnscaled = 8,
    kRelative = 16,
    kSlow = 32,   // every frame through the full step: an update callback, an owner of its own
    kWhole = 64,  // writes a whole (local) position: one field on a root or for a local move
};

// The short steps: started, playing, past the delay, inside a loop, nothing to call.
enum Op : uint8_t {
    kOpNone,
    kOpLocal,  // the whole local position
    kOpRoot,   // the whole world position, while the target is a root
    kOpWrite,  // any other built-in channel, through Write
    kOpKind = 3,
    kOpBack = 64,   // the way back of a yoyo loop: the fraction runs from 1 to 0
    kOpAdds = 128,  // incremental: the completed loops add to the fraction
};

// What few tweens have: callbacks, a generic value, an id, an owner apart from the target.
struct Extra {
    std::function<void()> onComplete, onStepComplete, onUpdate, onKill;
    std::unique_ptr<CustomValue> custom;
    ObjectId owner;
    bool hasOwner = false;
    int id = 0;
    engine::Quaternion rotationFrom{1, 0, 0, 0}, rotationTo{1, 0, 0, 0};  // the Rotation channel
};

// One tween. Built-in channels write their target (a checked handle) straight; the
// start value and the change are kept as up to three floats (the quaternions of the
// Rotation channel in Extra). The fields the short step reads come first.
struct Record {
    ObjectId target;
    float from[3];
    float change[3];  // before the start: the end value given
    float elapsed;    // time spent after the delay
    float duration;
    float invDuration;  // 1 / duration, 0 for none
    uint8_t op;         // the short step this tween takes (Op and its bits), kOpNone for the full step
    Channel channel;
    Ease ease;
    LoopType loopType;
    uint8_t flags;
    int8_t axis;
    RotateMode mode;
    float delay;
    float delayElapsed;
    int32_t loops;
    int32_t completedLoops;
    uint32_t handle;
    Extra* extra;
};
static_assert(sizeof(Record) <= 80);

constexpr uint32_t kChunkShift = 8;
constexpr uint32_t kChunk = 1u << kChunkShift;

// Handle slots: the record's index and a generation whose low two bits tell how the tween
// ended (0 running, 1 killed, 2 completed).
struct HandleSlot {
    uint32_t record = 0;
    uint32_t generation = 0;
};

}  // namespace

struct Store {
    std::vector<std::unique_ptr<Record[]>> chunks;
    uint32_t size = 0;  // records in creation order, dead ones included
    uint32_t live = 0;
    uint32_t dead = 0;
    std::vector<HandleSlot> handles{1};  // slot 0: no tween
    std::vector<uint32_t> freeHandles;
    int busy = 0;  // an update pass or callbacks are running: records stay in place
    bool clearPending = false;
    bool hooked = false;

    Record& At(uint32_t i) { return chunks[i >> kChunkShift][i & (kChunk - 1)]; }

    Record* Find(const Tween& t) {
        if (t.m_slot == 0 || t.m_slot >= handles.size()) return nullptr;
        const HandleSlot& h = handles[t.m_slot];
        if (h.generation != t.m_generation) return nullptr;
        return &At(h.record);
    }
    // How an ended tween ended: 1 killed, 2 completed, 0 running or unknown.
    int EndOf(const Tween& t) const {
        if (t.m_slot == 0 || t.m_slot >= handles.size()) return 0;
        uint32_t g = handles[t.m_slot].generation;
        return (g & ~3u) == t.m_generation ? int(g & 3u) : 0;
    }

    TweenPtr Add(const Record& proto) {
        uint32_t slot;
        if (!freeHandles.empty()) {
            slot = freeHandles.back();
            freeHandles.pop_back();
            handles[slot].generation = (handles[slot].generation & ~3u) + 4;
        } else {
            slot = uint32_t(handles.size());
            handles.push_back({0, 4});
        }
        if ((size >> kChunkShift) >= chunks.size()) chunks.push_back(std::make_unique<Record[]>(kChunk));
        Record& r = At(size);
        r = proto;
        r.handle = slot;
        handles[slot].record = size;
        ++size;
        ++live;
        return TweenPtr(slot, handles[slot].generation);
    }

    // Marks a record over and frees its handle slot (ending: 1 killed, 2 completed).
    void End(Record& r, uint32_t ending) {
        r.flags &= uint8_t(~kLive);
        r.op = kOpNone;
        --live;
        ++dead;
        handles[r.handle].generation = (handles[r.handle].generation & ~3u) | ending;
        freeHandles.push_back(r.handle);
    }

    void Compact() {
        if (busy || dead == 0) return;
        uint32_t j = 0;
        for (uint32_t i = 0; i < size; ++i) {
            Record& r = At(i);
            if (!(r.flags & kLive)) {
                delete r.extra;
                r.extra = nullptr;
                continue;
            }
            if (i != j) {
                At(j) = r;
                r.extra = nullptr;
            }
            handles[At(j).handle].record = j;
            ++j;
        }
        size = j;
        dead = 0;
        size_t keep = (size >> kChunkShift) + 2;  // the chunk in use and one spare
        if (chunks.size() > keep) chunks.resize(keep);
    }

    void Clear() {
        if (busy) {
            // Inside a pass: end everything now, free it once the pass is over.
            for (uint32_t i = 0; i < size; ++i)
                if (At(i).flags & kLive) End(At(i), 1);
            clearPending = true;
            return;
        }
        for (uint32_t i = 0; i < size; ++i) delete At(i).extra;
        chunks.clear();
        size = live = dead = 0;
        clearPending = false;
        // Handles keep their generations, so old handles never name a new tween.
        freeHandles.clear();
        for (uint32_t s = 1; s < handles.size(); ++s) {
            handles[s].generation = (handles[s].generation & ~3u) + 4;
            freeHandles.push_back(s);
        }
    }
};

namespace {

Store& TweenStore() {
    static Store* s = new Store();
    return *s;
}

struct Busy {
    Busy() { ++TweenStore().busy; }
    ~Busy() {
        Store& s = TweenStore();
        if (--s.busy == 0 && s.clearPending) s.Clear();
    }
};

Extra& ExtraOf(Record& r) {
    if (!r.extra) r.extra = new Extra();
    return *r.extra;
}

Vector3 V3(const float* f) {
    return Vector3(f[0], f[1], f[2]);
}
void Put(float* f, Vector3 v) {
    f[0] = v.x;
    f[1] = v.y;
    f[2] = v.z;
}

// Reads the start value (when the delay is over).
void Begin(Record& r, Object* o) {
    const bool rel = r.flags & kRelative;
    auto vector = [&](Vector3 start) {
        Vector3 end = V3(r.change);
        Put(r.from, start);
        Put(r.change, rel ? end : end - start);
    };
    switch (r.channel) {
        case Channel::LocalPosition:
            if (o) vector(static_cast<Transform*>(o)->localPosition());
            break;
        case Channel::Position:
            if (o) vector(static_cast<Transform*>(o)->position());
            break;
        case Channel::LocalScale:
            if (o) vector(static_cast<Transform*>(o)->localScale());
            break;
        case Channel::LocalEuler:
        case Channel::Euler: {
            if (!o) break;
            auto* t = static_cast<Transform*>(o);
            Vector3 s = r.channel == Channel::LocalEuler ? t->localEulerAngles() : t->eulerAngles();
            Vector3 to = V3(r.change);
            Vector3 e = to;
            if (r.mode == RotateMode::Fast) {
                for (int i = 0; i < 3; ++i) e[i] = s[i] + engine::math::DeltaAngle(s[i], to[i]);
            } else if (r.mode == RotateMode::WorldAxisAdd || r.mode == RotateMode::LocalAxisAdd) {
                e = s + to;
            }
            Put(r.from, s);
            Put(r.change, e - s);
            break;
        }
        case Channel::Rotation:
            if (o && r.extra) r.extra->rotationFrom = static_cast<Transform*>(o)->rotation();
            break;
        case Channel::Intensity:
            if (o) {
                float s = static_cast<engine::Light*>(o)->intensity;
                r.from[0] = s;
                r.change[0] = rel ? r.change[0] : r.change[0] - s;
            }
            break;
        case Channel::Custom:
            if (r.extra && r.extra->custom) r.extra->custom->Begin(rel);
            break;
    }
}

// Writes the value for an eased fraction; `loop` counts completed loops (incremental).
[[gnu::noinline]] void Write(Record& r, Object* o, float eased, int loop) {
    const float k = eased + float(loop);
    auto vector = [&] {
        return Vector3(r.from[0] + r.change[0] * k, r.from[1] + r.change[1] * k, r.from[2] + r.change[2] * k);
    };
    switch (r.channel) {
        case Channel::LocalPosition: {
            auto* t = static_cast<Transform*>(o);
            Vector3 v = vector();
            if (r.axis >= 0) {
                Vector3 cur = t->localPosition();
                cur[r.axis] = v[r.axis];
                v = cur;
            }
            t->SetLocalPosition(v);
            break;
        }
        case Channel::Position: {
            auto* t = static_cast<Transform*>(o);
            Vector3 v = vector();
            if (!t->parent()) {  // a root: world and local placement are one
                if (r.axis >= 0) {
                    Vector3 cur = t->localPosition();
                    cur[r.axis] = v[r.axis];
                    v = cur;
                }
                t->SetLocalPosition(v);
                break;
            }
            if (r.axis >= 0) {
                Vector3 cur = t->position();
                cur[r.axis] = v[r.axis];
                v = cur;
            }
            t->SetPosition(v);
            break;
        }
        case Channel::LocalScale:
            static_cast<Transform*>(o)->SetLocalScale(vector());
            break;
        case Channel::LocalEuler:
            static_cast<Transform*>(o)->SetLocalRotation(engine::math::Euler(vector()));
            break;
        case Channel::Euler:
            static_cast<Transform*>(o)->SetRotation(engine::math::Euler(vector()));
            break;
        case Channel::Rotation:
            if (r.extra)
                static_cast<Transform*>(o)->SetRotation(
                    glm::slerp(r.extra->rotationFrom, r.extra->rotationTo, k));
            break;
        case Channel::Intensity:
            static_cast<engine::Light*>(o)->intensity = r.from[0] + r.change[0] * k;
            break;
        case Channel::Custom:
            if (r.extra && r.extra->custom) r.extra->custom->Apply(eased, loop);
            break;
    }
}

inline float Eased(const Record& r, float localTime, int loop) {
    float t = r.duration > 0 ? localTime / r.duration : 1.0f;
    if (t > 1) t = 1;
    if (r.loopType == LoopType::Yoyo && (loop % 2 == 1)) t = 1 - t;
    return EvaluateInline(r.ease == Ease::Unset ? Settings::defaultEase : r.ease, t);
}

// The object a record writes, null when gone (or for generic tweens, which write none).
Object* Written(const Record& r) {
    return r.channel == Channel::Custom ? nullptr : engine::ResolveObject(r.target);
}

// Gone: the object the tween belongs to was destroyed.
bool TargetGone(const Record& r) {
    if (r.target.slot != 0 && !engine::ResolveObject(r.target)) return true;
    return r.extra && r.extra->hasOwner && !engine::ResolveObject(r.extra->owner);
}

void ApplyAt(Record& r, float localTime, int loop) {
    Object* o = Written(r);
    if (!o && r.channel != Channel::Custom) return;
    Write(r, o, Eased(r, localTime, loop), r.loopType == LoopType::Incremental ? loop : 0);
}

void Call(Record& r, std::function<void()> Extra::*fn) {
    if (r.extra && r.extra->*fn) (r.extra->*fn)();
}

// Ends the record; callbacks may start or kill tweens, so each runs once.
void Finish(Record& r, bool callComplete) {
    Store& s = TweenStore();
    if (!(r.flags & kLive)) return;
    s.End(r, callComplete ? 2 : 1);
    if (!r.extra) return;
    Busy busy;
    std::function<void()> complete = callComplete ? std::move(r.extra->onComplete) : nullptr;
    std::function<void()> kill = std::move(r.extra->onKill);
    r.extra->onComplete = nullptr;
    r.extra->onStepComplete = nullptr;
    r.extra->onUpdate = nullptr;
    if (complete) complete();
    if (kill) kill();
}

void CompleteRecord(Record& r) {
    if (!(r.flags & kLive)) return;
    Busy busy;
    if (!(r.flags & kStarted)) {
        r.flags |= kStarted;
        Begin(r, Written(r));
    }
    int last = r.loops > 0 ? r.loops - 1 : r.completedLoops;
    ApplyAt(r, r.duration, last);
    r.completedLoops = last + 1;
    Finish(r, true);
}

void KillRecord(Record& r, bool complete) {
    if (!(r.flags & kLive)) return;
    if (complete)
        CompleteRecord(r);
    else
        Finish(r, false);
}

// Lets the tween take the short step until its loop ends.
void Run(Record& r) {
    if (r.channel == Channel::Custom) {
        r.op = kOpNone;
        return;
    }
    uint8_t op = !(r.flags & kWhole) ? kOpWrite : r.channel == Channel::LocalPosition ? kOpLocal : kOpRoot;
    if (r.loopType == LoopType::Yoyo && (r.completedLoops & 1)) op |= kOpBack;
    if (r.loopType == LoopType::Incremental) op |= kOpAdds;
    r.op = op;
}

// The full step of one tween: delay, start, loop ends and callbacks.
[[gnu::noinline]] void Advance(Record& r, float dt) {
    if (TargetGone(r)) {
        Finish(r, false);
        return;
    }
    if (r.flags & kPaused) return;
    if (r.delayElapsed < r.delay) {
        r.delayElapsed += dt;
        if (r.delayElapsed < r.delay) return;
        dt = r.delayElapsed - r.delay;
    }
    if (!(r.flags & kStarted)) {
        r.flags |= kStarted;
        Begin(r, Written(r));
    }
    r.elapsed += dt;
    // Whole loops that ended during this step.
    while (r.flags & kLive) {
        float loopEnd = r.duration * float(r.completedLoops + 1);
        if (r.elapsed < loopEnd && r.duration > 0) break;
        ApplyAt(r, r.duration, r.completedLoops);
        ++r.completedLoops;
        Call(r, &Extra::onStepComplete);
        if (!(r.flags & kLive)) return;
        if (r.loops > 0 && r.completedLoops >= r.loops) {
            Call(r, &Extra::onUpdate);
            Finish(r, true);
            return;
        }
        if (r.duration <= 0) break;  // an infinite zero-length tween: once per frame
    }
    if (!(r.flags & kLive)) return;
    float local = r.elapsed - r.duration * float(r.completedLoops);
    ApplyAt(r, local, r.completedLoops);
    Call(r, &Extra::onUpdate);
    if ((r.flags & (kLive | kStarted | kPaused | kSlow)) == (kLive | kStarted) && r.duration > 0 &&
        r.delayElapsed >= r.delay)
        Run(r);
}

// The full step, guarded: a failing tween is logged and killed.
[[gnu::noinline]] void FullStep(Record& r, float dt) {
    try {
        Advance(r, dt);
    } catch (const std::exception& ex) {
        engine::Debug::LogException(std::string("Tween update failed: ") + ex.what());
        Finish(r, false);
    }
}

void EnsureHooked() {
    Store& s = TweenStore();
    if (s.hooked) return;
    s.hooked = true;
    engine::PlayerLoop::AddHook(engine::LoopPhase::AfterUpdate, 0,
                                [] { Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime()); });
    engine::PlayerLoop::onReset().Add([] { TweenStore().Clear(); });
}

Record Proto(Channel channel, float duration) {
    Record r{};
    r.duration = duration < 0 ? 0 : duration;
    r.invDuration = r.duration > 0 ? 1 / r.duration : 0;
    r.loops = 1;
    r.channel = channel;
    r.ease = Ease::Unset;
    r.loopType = LoopType::Restart;
    r.flags = kLive;
    r.axis = -1;
    r.mode = RotateMode::Fast;
    return r;
}

template <class F>
int KillWhere(F&& match, bool complete) {
    Store& s = TweenStore();
    int n = 0;
    {
        Busy busy;
        // Tweens made by the callbacks of this call are not killed by it.
        const uint32_t count = s.size;
        for (uint32_t i = 0; i < count; ++i) {
            Record& r = s.At(i);
            if ((r.flags & kLive) && match(r)) {
                KillRecord(r, complete);
                ++n;
            }
        }
    }
    s.Compact();
    return n;
}

ObjectId OwnerOf(const Record& r) {
    return r.extra && r.extra->hasOwner ? r.extra->owner : r.target;
}

}  // namespace

TweenPtr AddChannel(Channel channel, const Object* target, engine::Vector4 end, float duration, int axis,
                    RotateMode mode) {
    EnsureHooked();
    Record r = Proto(channel, duration);
    r.target = target ? target->id() : ObjectId{};
    r.change[0] = end.x;
    r.change[1] = end.y;
    r.change[2] = end.z;
    if (channel == Channel::Rotation) {
        r.extra = new Extra();
        r.extra->rotationTo = engine::Quaternion(end.x, end.y, end.z, end.w);
    }
    r.axis = int8_t(axis);
    r.mode = mode;
    if (axis < 0 && (channel == Channel::LocalPosition || channel == Channel::Position)) r.flags |= kWhole;
    return TweenStore().Add(r);
}

TweenPtr AddCustom(std::unique_ptr<CustomValue> value, float duration) {
    EnsureHooked();
    Record r = Proto(Channel::Custom, duration);
    r.flags |= kSlow;
    r.extra = new Extra();
    r.extra->custom = std::move(value);
    return TweenStore().Add(r);
}

void Update(float dt, float unscaledDt) {
    Store& s = TweenStore();
    bool moved = false;  // short steps wrote local positions: the change version goes up once
    {
        Busy busy;
        // Tweens created during the pass (in callbacks) advance from the next frame.
        const uint32_t count = s.size;
        const Ease defaultEase = Settings::defaultEase;
        for (uint32_t base = 0; base < count; base += kChunk) {
            Record* chunk = s.chunks[base >> kChunkShift].get();
            const uint32_t n = count - base < kChunk ? count - base : kChunk;
            for (uint32_t i = 0; i < n; ++i) {
                Record& r = chunk[i];
                const float d = (r.flags & kUnscaled) ? unscaledDt : dt;
                // The common case: running, inside a loop, nothing to call.
                if (const uint8_t op = r.op) {
                    const float e = r.elapsed + d;
                    const int loop = r.completedLoops;
                    const float loopStart = loop ? r.duration * float(loop) : 0.0f;
                    // The registry never shrinks, so a slot once handed out stays in range.
                    const engine::detail::ObjectSlot& slot = engine::detail::g_objectSlots[r.target.slot];
                    if (e < loopStart + r.duration && slot.generation == r.target.generation) [[likely]] {
                        Object* o = slot.object;
                        r.elapsed = e;
                        float u = (e - loopStart) * r.invDuration;
                        if (u > 1) u = 1;
                        const Ease ease = r.ease == Ease::Unset ? defaultEase : r.ease;
                        const float eased = EvaluateInline(ease, (op & kOpBack) ? 1 - u : u);
                        const int add = (op & kOpAdds) ? loop : 0;
                        const uint8_t kind = op & kOpKind;
                        if (kind == kOpLocal ||
                            (kind == kOpRoot && !static_cast<Transform*>(o)->hasParent())) {
                            const float k = eased + float(add);
                            static_cast<Transform*>(o)->SetLocalPositionInPass(
                                Vector3(r.from[0] + r.change[0] * k, r.from[1] + r.change[1] * k,
                                        r.from[2] + r.change[2] * k));
                            moved = true;
                        } else {
                            Write(r, o, eased, add);
                        }
                        continue;
                    }
                }
                if (!(r.flags & kLive)) continue;
                if (moved) {
                    // Game code may run in the full step: it sees every write so far.
                    Transform::RaiseChangeVersion();
                    moved = false;
                }
                FullStep(r, d);
            }
        }
    }
    if (moved) Transform::RaiseChangeVersion();
    s.Compact();
}

// ---- handles ----

TweenPtr Tween::Self() const {
    return TweenPtr(m_slot, m_generation);
}

TweenPtr Tween::SetEase(Ease e) {
    if (Record* r = TweenStore().Find(*this)) r->ease = e;
    return Self();
}
TweenPtr Tween::SetDelay(float sec) {
    if (Record* r = TweenStore().Find(*this)) {
        r->delay = sec < 0 ? 0 : sec;
        if (r->delayElapsed < r->delay) r->op = kOpNone;
    }
    return Self();
}
TweenPtr Tween::SetLoops(int loops, LoopType type) {
    if (Record* r = TweenStore().Find(*this)) {
        r->loops = loops == 0 ? 1 : loops;
        r->loopType = type;
        r->op = kOpNone;
    }
    return Self();
}
TweenPtr Tween::OnComplete(std::function<void()> fn) {
    if (Record* r = TweenStore().Find(*this)) ExtraOf(*r).onComplete = std::move(fn);
    return Self();
}
TweenPtr Tween::OnStepComplete(std::function<void()> fn) {
    if (Record* r = TweenStore().Find(*this)) ExtraOf(*r).onStepComplete = std::move(fn);
    return Self();
}
TweenPtr Tween::OnUpdate(std::function<void()> fn) {
    if (Record* r = TweenStore().Find(*this)) {
        r->flags |= kSlow;
        r->op = kOpNone;
        ExtraOf(*r).onUpdate = std::move(fn);
    }
    return Self();
}
TweenPtr Tween::OnKill(std::function<void()> fn) {
    if (Record* r = TweenStore().Find(*this)) ExtraOf(*r).onKill = std::move(fn);
    return Self();
}
TweenPtr Tween::SetTarget(const Object* target) {
    if (Record* r = TweenStore().Find(*this)) {
        ObjectId id = target ? target->id() : ObjectId{};
        if (r->channel == Channel::Custom) {
            r->target = id;
        } else if (id != r->target) {
            // Built-in tweens keep writing their own object; the owner is another.
            Extra& x = ExtraOf(*r);
            x.hasOwner = target != nullptr;
            x.owner = id;
            r->flags |= kSlow;
            r->op = kOpNone;
        }
    }
    return Self();
}
TweenPtr Tween::SetFlag(uint8_t flag, bool on) {
    if (Record* r = TweenStore().Find(*this)) r->flags = uint8_t(on ? r->flags | flag : r->flags & ~flag);
    return Self();
}
TweenPtr Tween::SetUpdate(bool ignoreTimeScale) {
    return SetFlag(kUnscaled, ignoreTimeScale);
}
TweenPtr Tween::SetRelative(bool rel) {
    return SetFlag(kRelative, rel);
}
TweenPtr Tween::SetId(int id) {
    if (Record* r = TweenStore().Find(*this)) ExtraOf(*r).id = id;
    return Self();
}

void Tween::Kill(bool complete) {
    Record* r = TweenStore().Find(*this);
    if (!r) return;
    KillRecord(*r, complete);
    TweenStore().Compact();
}
void Tween::Complete() {
    Record* r = TweenStore().Find(*this);
    if (!r) return;
    CompleteRecord(*r);
    TweenStore().Compact();
}
void Tween::Pause() {
    if (Record* r = TweenStore().Find(*this)) {
        r->flags |= kPaused;
        r->op = kOpNone;
    }
}
void Tween::Play() {
    if (Record* r = TweenStore().Find(*this)) r->flags &= uint8_t(~kPaused);
}

bool Tween::IsActive() const {
    return TweenStore().Find(*this) != nullptr;
}
bool Tween::IsPlaying() const {
    Record* r = TweenStore().Find(*this);
    return r && !(r->flags & kPaused);
}
bool Tween::IsComplete() const {
    return TweenStore().EndOf(*this) == 2;
}
float Tween::duration() const {
    Record* r = TweenStore().Find(*this);
    return r ? r->duration : 0.0f;
}
float Tween::delay() const {
    Record* r = TweenStore().Find(*this);
    return r ? r->delay : 0.0f;
}
Ease Tween::ease() const {
    Record* r = TweenStore().Find(*this);
    return r ? r->ease : Ease::Unset;
}
int Tween::loops() const {
    Record* r = TweenStore().Find(*this);
    return r ? r->loops : 0;
}
int Tween::completedLoops() const {
    Record* r = TweenStore().Find(*this);
    return r ? r->completedLoops : 0;
}
float Tween::elapsed() const {
    Record* r = TweenStore().Find(*this);
    return r ? r->elapsed : 0.0f;
}
int Tween::id() const {
    Record* r = TweenStore().Find(*this);
    return r && r->extra ? r->extra->id : 0;
}
ObjectId Tween::targetId() const {
    Record* r = TweenStore().Find(*this);
    return r ? OwnerOf(*r) : ObjectId{};
}
bool Tween::ignoresTimeScale() const {
    Record* r = TweenStore().Find(*this);
    return r && (r->flags & kUnscaled);
}

// ---- by target ----

int Kill(const Object* target, bool complete) {
    if (!target) return 0;
    ObjectId id = target->id();
    return KillWhere([&](const Record& r) { return OwnerOf(r) == id; }, complete);
}

int KillById(int id, bool complete) {
    return KillWhere([&](const Record& r) { return (r.extra ? r.extra->id : 0) == id; }, complete);
}

void KillAll(bool complete) {
    KillWhere([](const Record&) { return true; }, complete);
}

int TweensOf(const Object* target) {
    if (!target) return 0;
    Store& s = TweenStore();
    ObjectId id = target->id();
    int n = 0;
    for (uint32_t i = 0; i < s.size; ++i) {
        const Record& r = s.At(i);
        n += (r.flags & kLive) && OwnerOf(r) == id;
    }
    return n;
}

bool IsTweening(const Object* target) {
    return TweensOf(target) > 0;
}

size_t ActiveCount() {
    return TweenStore().live;
}

}  // namespace tween
