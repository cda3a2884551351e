/*
 * Mixes voices into stereo float, split between a controlling side and a render side. The
 * controlling side allocates voices and sends each change as a numbered command through a ring
 * with one writer and one reader; Render applies what is pending, then mixes the active voices
 * block by block. Results come back through atomics: each voice's position, the id of its last
 * ended play, and the number of the last command applied. That number tells Collect which sample
 * buffers the render side has let go of.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/Debug.h"

namespace engine {

Mixer::Mixer(int outputRate) : m_rate(std::max(outputRate, 1)) {
    m_free.reserve(kVoices);
    // Pushed from high to low so that AllocVoice, which takes from the back, hands out voice 0
    // first.
    for (int i = kVoices - 1; i >= 0; --i) m_free.push_back(i);
}

void Mixer::SetOutputRate(int rate) {
    m_rate = std::max(rate, 1);
}

int Mixer::AllocVoice() {
    if (m_free.empty()) return -1;
    int v = m_free.back();
    m_free.pop_back();
    return v;
}

void Mixer::FreeVoice(int voice) {
    if (voice < 0 || voice >= kVoices) return;
    // The Stop is queued ahead of any Start by the voice's next owner. A voice must be freed once
    // per allocation, or two owners would get it.
    Stop(voice);
    m_free.push_back(voice);
}

uint64_t Mixer::Push(Command c) {
    c.seq = ++m_seq;
    size_t head = m_head.load(std::memory_order_relaxed);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // The ring is full. When the main thread renders, nobody else would empty it, so the commands
    // are applied here; otherwise the audio thread gets up to a second to make room.
    while (head - m_tail.load(std::memory_order_acquire) >= kRing) {
        if (m_renderOnMain) {
            ApplyPending();
        } else if (std::chrono::steady_clock::now() > deadline) {
            Debug::LogError("Audio: the audio thread does not take commands; one is dropped");
            return c.seq;
        } else {
            std::this_thread::yield();
        }
    }
    m_ring[head % kRing] = c;
    m_head.store(head + 1, std::memory_order_release);
    return c.seq;
}

// The render side may read the old samples until it has applied the command numbered seq, so the
// reference is parked under that number. If Start 7 replaces a play, the old samples wait until
// m_applied reaches 7.
void Mixer::Retire(int voice, uint64_t seq) {
    if (m_keep[size_t(voice)]) m_retired.push_back({seq, std::move(m_keep[size_t(voice)])});
    m_keep[size_t(voice)].reset();
}

uint64_t Mixer::Start(int voice, std::shared_ptr<const std::vector<float>> samples, int channels,
                      int frequency, double startFrame, float volume, bool loop) {
    if (voice < 0 || voice >= kVoices || !samples || channels <= 0 || frequency <= 0) return 0;
    Command c;
    c.op = Op::Start;
    c.voice = voice;
    c.data = samples->data();
    c.frames = int(samples->size() / size_t(channels));
    c.channels = channels;
    // Clip frames advanced per output frame: 44100 Hz into 48000 Hz gives 0.91875.
    c.step = double(frequency) / double(m_rate);
    c.pos = std::max(startFrame, 0.0);
    c.volume = volume;
    c.loop = loop;
    uint64_t seq = Push(c);
    Retire(voice, seq);
    m_keep[size_t(voice)] = std::move(samples);
    return seq;
}

uint64_t Mixer::StartSilent(int voice, int frames, int frequency, double startFrame, bool loop) {
    if (voice < 0 || voice >= kVoices || frames <= 0 || frequency <= 0) return 0;
    Command c;
    c.op = Op::Start;
    c.voice = voice;
    c.frames = frames;
    c.channels = 1;
    c.step = double(frequency) / double(m_rate);
    c.pos = std::max(startFrame, 0.0);
    c.loop = loop;
    uint64_t seq = Push(c);
    Retire(voice, seq);
    return seq;
}

uint64_t Mixer::Send(Op op, int voice, Command c) {
    if (voice < 0 || voice >= kVoices) return 0;
    c.op = op;
    c.voice = voice;
    return Push(c);
}

uint64_t Mixer::Send(Op op, int voice) {
    return Send(op, voice, Command{});
}

void Mixer::Stop(int voice) {
    if (uint64_t seq = Send(Op::Stop, voice)) Retire(voice, seq);
}

void Mixer::SetPaused(int voice, bool paused) {
    Send(paused ? Op::Pause : Op::Resume, voice);
}

void Mixer::SetVolume(int voice, float volume) {
    Command c;
    c.volume = volume;
    Send(Op::Volume, voice, c);
}

void Mixer::SetLoop(int voice, bool loop) {
    Command c;
    c.loop = loop;
    Send(Op::Loop, voice, c);
}

void Mixer::Seek(int voice, double frame) {
    Command c;
    c.pos = std::max(frame, 0.0);
    Send(Op::Seek, voice, c);
}

void Mixer::SetMasterVolume(float volume) {
    Command c;
    c.volume = std::max(volume, 0.0f);
    // Voice 0 is only there to pass the range check; Apply handles Master before it looks at a
    // voice.
    Send(Op::Master, 0, c);
}

bool Mixer::Ended(int voice, uint64_t playId) const {
    if (voice < 0 || voice >= kVoices) return true;
    // Compared by play id, so the end of an earlier play on this voice is not taken for the end of
    // the new one.
    return m_status[size_t(voice)].ended.load(std::memory_order_acquire) == playId;
}

double Mixer::Position(int voice) const {
    if (voice < 0 || voice >= kVoices) return 0;
    return m_status[size_t(voice)].position.load(std::memory_order_acquire);
}

void Mixer::Collect() {
    uint64_t applied = m_applied.load(std::memory_order_acquire);
    std::erase_if(m_retired, [applied](const Retired& r) { return r.seq <= applied; });
}

// ---------------------------------------------------------------- render side

void Mixer::Apply(const Command& c) {
    if (c.op == Op::Master) {
        m_master = c.volume;
        return;
    }
    Voice& v = m_voices[size_t(c.voice)];
    switch (c.op) {
        case Op::Start:
            v.data = c.data;
            v.frames = c.frames;
            v.channels = c.channels;
            v.step = c.step;
            v.pos = c.pos;
            v.volume = c.volume;
            v.loop = c.loop;
            v.paused = false;
            v.play = c.seq;
            // A start at or past the end is valid for a looping play, since mixing wraps the
            // position; without looping the play ends at once and says so through ended.
            v.active = c.frames > 0 && (c.pos < c.frames || c.loop);
            if (!v.active) m_status[size_t(c.voice)].ended.store(c.seq, std::memory_order_release);
            m_status[size_t(c.voice)].position.store(v.pos, std::memory_order_release);
            break;
        case Op::Stop:
            v.active = false;
            v.data = nullptr;
            m_status[size_t(c.voice)].position.store(0, std::memory_order_release);
            break;
        case Op::Pause:
            v.paused = true;
            break;
        case Op::Resume:
            v.paused = false;
            break;
        case Op::Volume:
            v.volume = c.volume;
            break;
        case Op::Loop:
            v.loop = c.loop;
            break;
        case Op::Seek:
            // Clamped just short of the end, also when looping: frame 500 of a 100-frame clip
            // becomes 99.999999999.
            if (v.active) v.pos = v.frames > 0 ? std::min(c.pos, double(v.frames) - 1e-9) : 0;
            m_status[size_t(c.voice)].position.store(v.pos, std::memory_order_release);
            break;
        case Op::Master:
            break;
    }
}

void Mixer::ApplyPending() {
    size_t tail = m_tail.load(std::memory_order_relaxed);
    size_t head = m_head.load(std::memory_order_acquire);
    uint64_t last = 0;
    for (; tail != head; ++tail) {
        const Command& c = m_ring[tail % kRing];
        Apply(c);
        last = c.seq;
    }
    m_tail.store(tail, std::memory_order_release);
    if (last) m_applied.store(last, std::memory_order_release);
}

namespace {

// Mixes `count` frames starting at `pos`, every read at index < frames - 1 (so the next
// frame is in the clip). Mono goes to both sides; beyond two channels the first two. The
// position steps in 32.32 fixed point inside a run.
template <int Channels>
double MixRun(const float* data, int stride, double pos, double step, float vol, float* mix, int count) {
    constexpr double kOne = 4294967296.0;
    constexpr float kFrac = 1.0f / 4294967296.0f;
    // The high half is the frame index and the low half the fraction: 2.25 gives index 2 and
    // fraction 0.25.
    uint64_t p = uint64_t(pos * kOne);
    const uint64_t s = uint64_t(step * kOne + 0.5);
    for (int i = 0; i < count; ++i) {
        const float* a = data + size_t(p >> 32) * size_t(stride);
        const float f = float(uint32_t(p)) * kFrac;
        if constexpr (Channels == 1) {
            // With a stride of 1, a[1] is the next frame, not a second channel.
            float v = (a[0] + (a[1] - a[0]) * f) * vol;
            mix[2 * i] += v;
            mix[2 * i + 1] += v;
        } else {
            const float* b = a + stride;
            mix[2 * i] += (a[0] + (b[0] - a[0]) * f) * vol;
            mix[2 * i + 1] += (a[1] + (b[1] - a[1]) * f) * vol;
        }
        p += s;
    }
    return double(p) / kOne;
}

}  // namespace

void Mixer::MixVoice(Voice& v, float* mix, int frames) {
    if (!v.data) {  // a silent play only keeps its time
        const double end = v.pos + v.step * double(frames);
        if (end < double(v.frames)) {
            v.pos = end;
        } else if (v.loop) {
            v.pos = std::fmod(end, double(v.frames));
        } else {  // where a play of samples stops: its first step at or past the end
            // With 100 frames, position 98 and step 0.75, three steps lead to 100.25.
            v.pos += std::ceil((double(v.frames) - v.pos) / v.step) * v.step;
            v.active = false;
        }
        return;
    }
    const int stride = v.channels;
    const int last = v.frames - 1;
    int i = 0;
    while (i < frames) {
        if (v.pos >= double(v.frames)) {
            if (!v.loop) {
                v.active = false;
                return;
            }
            // fmod keeps the overshoot, so a 100-frame loop at 100.25 goes on at 0.25 and stays in
            // time.
            v.pos = std::fmod(v.pos, double(v.frames));
        }
        // Frames whose both interpolation points lie inside the clip.
        double room = (double(last) - v.pos) / v.step;
        // With last 99, position 97.5 and step 1, room is 1.5 and run 2: the reads at 97.5 and
        // 98.5 both have a next frame. The minimum is taken before the conversion, so a huge room
        // cannot overflow int.
        int run = room > 0 ? int(std::min(std::ceil(room), double(frames - i))) : 0;
        // Floating-point steps may land one frame later than computed: keep one in hand.
        if (run > 0 && v.pos + double(run - 1) * v.step + 1e-6 >= double(last)) --run;
        if (run > 0) {
            v.pos = stride == 1 ? MixRun<1>(v.data, 1, v.pos, v.step, v.volume, mix + 2 * i, run)
                                : MixRun<2>(v.data, stride, v.pos, v.step, v.volume, mix + 2 * i, run);
            i += run;
            continue;
        }
        // The seam: the last frame blends into the first when looping, into silence otherwise.
        int idx = std::min(int(v.pos), last);
        // At 99.25 in a 100-frame clip the result is three quarters of frame 99 plus a quarter of
        // frame 0 when looping, or of silence when not. A one-frame clip comes through here for
        // every output frame.
        float f = float(v.pos - double(idx));
        const float* a = v.data + size_t(idx) * size_t(stride);
        const float* b = idx < last ? a + stride : v.loop ? v.data : nullptr;
        float l = a[0] + ((b ? b[0] : 0.0f) - a[0]) * f;
        float r = stride == 1 ? l : a[1] + ((b ? b[1] : 0.0f) - a[1]) * f;
        mix[2 * i] += l * v.volume;
        mix[2 * i + 1] += r * v.volume;
        v.pos += v.step;
        ++i;
    }
    // A play whose last frame fills the block ends now; otherwise it would count as active until
    // the next block.
    if (v.pos >= double(v.frames) && !v.loop) v.active = false;
}

void Mixer::Render(float* out, int frames) {
    ApplyPending();
    while (frames > 0) {
        int n = std::min(frames, kBlockFrames);
        std::fill_n(m_mix.data(), size_t(n) * 2, 0.0f);
        for (size_t k = 0; k < m_voices.size(); ++k) {
            Voice& v = m_voices[k];
            if (!v.active || v.paused) continue;
            MixVoice(v, m_mix.data(), n);
            m_status[k].position.store(v.pos, std::memory_order_relaxed);
            if (!v.active) m_status[k].ended.store(v.play, std::memory_order_release);
        }
        const float g = m_master;
        // Voices are summed without a limit and clamped only here, after the master volume, so
        // lowering it can bring a loud sum back into range: 1.6 at 0.5 gives 0.8.
        for (int i = 0; i < n * 2; ++i) out[i] = std::clamp(m_mix[size_t(i)] * g, -1.0f, 1.0f);
        out += size_t(n) * 2;
        frames -= n;
    }
}

}  // namespace engine
