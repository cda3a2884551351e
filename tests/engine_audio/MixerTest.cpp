#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/audio/Mixer.h"

using engine::Mixer;

namespace {

std::shared_ptr<const std::vector<float>> Samples(std::vector<float> v) {
    return std::make_shared<const std::vector<float>>(std::move(v));
}

std::vector<float> Render(Mixer& m, int frames) {
    std::vector<float> out(size_t(frames) * 2);
    m.Render(out.data(), frames);
    return out;
}

TEST(MixerTest, OverlappingVoicesAddWithTheirVolumesAndClamp) {
    Mixer m(48000);
    int a = m.AllocVoice(), b = m.AllocVoice();
    ASSERT_NE(a, b);
    // A: mono 0.25 for 4 frames at volume 1; B: stereo (0.5, -0.5) at volume 0.5, from frame 2.
    uint64_t pa = m.Start(a, Samples({0.25f, 0.25f, 0.25f, 0.25f}), 1, 48000, 0, 1.0f, false);
    auto first = Render(m, 2);
    m.Start(b, Samples({0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f}), 2, 48000, 0, 0.5f, false);
    auto rest = Render(m, 4);
    // The last frame of A blends into silence (a play that does not loop ends in zero).
    const std::vector<float> want1 = {0.25f, 0.25f, 0.25f, 0.25f};
    const std::vector<float> want2 = {0.5f, 0.0f, 0.5f, 0.0f, 0.25f, -0.25f, 0.25f, -0.25f};
    for (size_t i = 0; i < want1.size(); ++i) EXPECT_NEAR(first[i], want1[i], 1e-6) << i;
    for (size_t i = 0; i < want2.size(); ++i) EXPECT_NEAR(rest[i], want2[i], 1e-6) << i;
    EXPECT_TRUE(m.Ended(a, pa));

    // Volume 0 silences, a louder pair clamps to 1, the master volume scales the sum.
    int c = m.AllocVoice();
    m.Start(a, Samples(std::vector<float>(64, 0.8f)), 1, 48000, 0, 1.0f, true);
    m.Start(c, Samples(std::vector<float>(64, 0.8f)), 1, 48000, 0, 1.0f, true);
    EXPECT_NEAR(Render(m, 1)[0], 1.0f, 1e-6);
    m.SetMasterVolume(0.5f);
    EXPECT_NEAR(Render(m, 1)[0], 0.8f, 1e-6);
    m.SetVolume(c, 0.0f);
    EXPECT_NEAR(Render(m, 1)[1], 0.4f, 1e-6);
    m.SetPaused(a, true);
    EXPECT_NEAR(Render(m, 1)[0], 0.0f, 1e-6);
}

TEST(MixerTest, ALoopBlendsItsLastFrameIntoItsFirst) {
    Mixer m(48000);
    int v = m.AllocVoice();
    // Four frames at half the output rate: every output frame is half a clip frame.
    uint64_t play = m.Start(v, Samples({0.0f, 0.1f, 0.2f, 0.3f}), 1, 24000, 0, 1.0f, true);
    auto out = Render(m, 12);
    const float want[] = {0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.15f, 0.0f, 0.05f, 0.1f, 0.15f};
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(out[size_t(2 * i)], want[i], 1e-6) << "frame " << i;
        EXPECT_NEAR(out[size_t(2 * i + 1)], want[i], 1e-6) << "frame " << i;
    }
    EXPECT_FALSE(m.Ended(v, play));
    EXPECT_NEAR(m.Position(v), 2.0, 1e-9);  // 12 half-frames in, 4 frames a lap
    // Switching the loop off lets the play end at the clip's end.
    m.SetLoop(v, false);
    Render(m, 8);
    EXPECT_TRUE(m.Ended(v, play));
}

// A silent play keeps the same time as a play of samples: position, loop and end, at any
// rate, with seeks and pauses, and adds nothing to the mix.
TEST(MixerTest, ASilentPlayKeepsTheTimeOfTheSamplePlay) {
    struct Case {
        int frames, frequency;
        bool loop;
    } cases[] = {{1000, 48000, false}, {1000, 22050, false}, {700, 44100, true}, {1, 48000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        Mixer m(48000);
        int sound = m.AllocVoice(), silent = m.AllocVoice();
        uint64_t ps = m.Start(sound, Samples(std::vector<float>(size_t(c.frames), 0.0f)), 1, c.frequency, 3,
                              1.0f, c.loop);
        uint64_t pq = m.StartSilent(silent, c.frames, c.frequency, 3, c.loop);
        ASSERT_NE(pq, 0u);
        for (int block : {100, 1, 333, 1024, 2000, 5}) {
            if (block == 333) m.Seek(sound, 40), m.Seek(silent, 40);
            if (block == 1024) m.SetPaused(sound, true), m.SetPaused(silent, true);
            if (block == 2000) m.SetPaused(sound, false), m.SetPaused(silent, false);
            for (float f : Render(m, block)) ASSERT_EQ(f, 0.0f);
            EXPECT_NEAR(m.Position(silent), m.Position(sound), 1e-3);
            EXPECT_EQ(m.Ended(silent, pq), m.Ended(sound, ps));
        }
        EXPECT_EQ(m.Ended(silent, pq), !c.loop);
    }
    Mixer m(48000);
    EXPECT_EQ(m.StartSilent(m.AllocVoice(), 0, 48000, 0, false), 0u);  // nothing to keep time of
}

TEST(MixerTest, ResamplesTwentyTwoKilohertzToFortyEight) {
    Mixer m(48000);
    int v = m.AllocVoice();
    std::vector<float> clip(22050);
    for (size_t i = 0; i < clip.size(); ++i) clip[i] = float((i * 37) % 101) / 100.0f - 0.5f;
    uint64_t play = m.Start(v, Samples(clip), 1, 22050, 0, 1.0f, false);
    auto out = Render(m, 48000);
    // Output frame k reads the clip at k * 22050 / 48000 = k * 147 / 320, linearly between
    // its neighbours.
    for (int k : {0, 1, 2, 319, 320, 321, 1000, 24001, 47000, 47997}) {
        long num = long(k) * 147;
        long i = num / 320;
        float f = float(num % 320) / 320.0f;
        float want = clip[size_t(i)] + (clip[size_t(i + 1)] - clip[size_t(i)]) * f;
        EXPECT_NEAR(out[size_t(2 * k)], want, 1e-5) << "frame " << k;
    }
    // One second of clip is one second of output: ended within a frame of it, not before.
    Render(m, 1);
    EXPECT_TRUE(m.Ended(v, play));
    Mixer m2(48000);
    int v2 = m2.AllocVoice();
    uint64_t play2 = m2.Start(v2, Samples(clip), 1, 22050, 0, 1.0f, false);
    Render(m2, 47990);
    EXPECT_FALSE(m2.Ended(v2, play2));
}

TEST(MixerTest, RendersOnAnotherThreadWhileVoicesComeAndGo) {
    Mixer m(48000);
    m.SetRenderOnMainThread(false);
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        std::vector<float> out(512 * 2);
        while (!stop.load()) {
            m.Render(out.data(), 512);
            for (float s : out)
                if (s < -1.0f || s > 1.0f) std::abort();
            ++blocks;
        }
    });
    // Each play's samples are dropped by the main thread right away: the mixer keeps them
    // alive until the audio thread has let go.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int voices[8];
    for (int& v : voices) v = m.AllocVoice();
    for (int i = 0; i < 2000 && std::chrono::steady_clock::now() < deadline; ++i) {
        int v = voices[i % 8];
        m.Start(v, Samples(std::vector<float>(size_t(200 + i % 50), 0.1f)), 1, 44100, 0, 1.0f, i % 3 == 0);
        if (i % 5 == 0) m.Stop(v);
        if (i % 7 == 0) m.SetVolume(v, 0.5f);
        m.Collect();
    }
    while (blocks.load() < 20 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    stop = true;
    audio.join();
    m.Collect();
    EXPECT_GE(blocks.load(), 20);
    for (int v : voices) m.FreeVoice(v);
    EXPECT_EQ(m.voicesInUse(), 0);
}

}  // namespace
