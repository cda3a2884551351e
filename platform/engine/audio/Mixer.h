// The float mixer: a fixed table of voices mixed into interleaved stereo at the output
// rate (linear resampling, per-voice volume, master volume, clamped to -1..1).
//
// Two threads: the main thread owns the voice table's bookkeeping and sends commands
// through a single-producer single-consumer ring; the render thread (the audio device's
// callback, or the main thread for frame-clocked devices) applies them at the start of each
// Render and publishes positions and ends through atomics. Render allocates nothing and
// takes no lock. Sample data is shared: the main thread keeps each voice's samples alive
// until the render side has applied the command that stopped reading them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Mixer {
public:
    static constexpr int kVoices = 512;
    static constexpr int kBlockFrames = 1024;

    explicit Mixer(int outputRate = 48000);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int outputRate() const { return m_rate; }
    // Only while nothing renders (before a device starts).
    void SetOutputRate(int rate);
    // Render runs on the caller of the commands (frame-clocked devices): a full ring is then
    // drained in place instead of waited on.
    void SetRenderOnMainThread(bool v) { m_renderOnMain = v; }

    // ---- main thread
    // A free voice, or -1 when every voice is in use.
    int AllocVoice();
    // Stops the voice and returns it to the free list.
    void FreeVoice(int voice);
    // Plays `samples` (interleaved, `channels` per frame, at `frequency`) from `startFrame`;
    // returns the id of this play (never 0).
    uint64_t Start(int voice, std::shared_ptr<const std::vector<float>> samples, int channels, int frequency,
                   double startFrame, float volume, bool loop);
    // A play that keeps the time of `frames` frames without samples (a device that makes
    // no sound): it advances, loops and ends like a play of samples.
    uint64_t StartSilent(int voice, int frames, int frequency, double startFrame, bool loop);
    void Stop(int voice);
    void SetPaused(int voice, bool paused);
    void SetVolume(int voice, float volume);
    void SetLoop(int voice, bool loop);
    void Seek(int voice, double frame);
    void SetMasterVolume(float volume);

    // Whether the render side has applied the command `seq` (a play id is one).
    bool Applied(uint64_t seq) const { return m_applied.load(std::memory_order_acquire) >= seq; }
    // The play `playId` of `voice` reached its end (never for a looping play).
    bool Ended(int voice, uint64_t playId) const;
    // The voice's position in frames of its clip, as of the last Render.
    double Position(int voice) const;
    // Frees the samples the render side no longer reads. Called once per frame.
    void Collect();
    int voicesInUse() const { return kVoices - int(m_free.size()); }

    // ---- render thread
    // Applies the pending commands, then mixes `frames` stereo frames into `out`.
    void Render(float* out, int frames);

private:
    enum class Op : uint8_t { Start, Stop, Pause, Resume, Volume, Loop, Seek, Master };
    struct Command {
        uint64_t seq = 0;
        Op op = Op::Stop;
        int voice = 0;
        const float* data = nullptr;
        int frames = 0, channels = 0;
        double step = 1, pos = 0;
        float volume = 1;
        bool loop = false;
    };
    struct Voice {
        const float* data = nullptr;  // none for a silent play
        int frames = 0, channels = 0;
        double step = 1, pos = 0;
        float volume = 1;
        bool loop = false, paused = false, active = false;
        uint64_t play = 0;
    };
    struct Status {
        std::atomic<uint64_t> ended{0};
        std::atomic<double> position{0};
    };
    struct Retired {
        uint64_t seq;
        std::shared_ptr<const std::vector<float>> samples;
    };

    uint64_t Push(Command c);
    // Pushes `c` as `op` for `voice`; 0 (nothing sent) for a voice out of range.
    uint64_t Send(Op op, int voice, Command c);
    uint64_t Send(Op op, int voice);
    void ApplyPending();
    void Apply(const Command& c);
    void MixVoice(Voice& v, float* mix, int frames);
    void Retire(int voice, uint64_t seq);

    static constexpr size_t kRing = 4096;
    std::array<Command, kRing> m_ring{};
    std::atomic<size_t> m_head{0}, m_tail{0};  // written by the main / render side
    std::atomic<uint64_t> m_applied{0};

    std::array<Voice, kVoices> m_voices{};
    std::array<Status, kVoices> m_status{};
    std::array<float, kBlockFrames * 2> m_mix{};
    float m_master = 1;

    // Main thread.
    int m_rate;
    bool m_renderOnMain = true;
    uint64_t m_seq = 0;
    std::vector<int> m_free;
    std::array<std::shared_ptr<const std::vector<float>>, kVoices> m_keep{};
    std::vector<Retired> m_retired;
};

}  // namespace engine
