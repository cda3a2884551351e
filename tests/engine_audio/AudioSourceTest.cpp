/*
 * Plays clips through an audio source while the fixture steps frames of 1/60 s, and checks play
 * state, clip time, decoding and the recorded mix. The fixture opens a default output around each
 * test, and some tests swap in a WAV file or a failing SDL device. Clips come either from raw
 * floats or from encoded bytes, whose header is read at once and whose samples are decoded later.
 * Each test owns its clips and hands sources a plain pointer, so a clip has to stay in scope while
 * frames run.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class AudioSourceTest : public testsupport::EngineTest {
protected:
    // The base fixture comes up first, then the default output, which the timing tests rely on.
    void SetUp() override {
        EngineTest::SetUp();
        Audio::Open({});
    }
    // Reopening the default output replaces whatever a test left open, so a WAV recording can't
    // carry over into the next test. The test body's locals, clips included, are already destroyed
    // here.
    void TearDown() override {
        EngineTest::TearDown();
        Audio::Open({});
    }
    // A mono clip of `seconds` at 48 kHz holding `value`.
    std::unique_ptr<AudioClip> Tone(float seconds, float value) {
        // The cast truncates. 0.5 s gives 24000 samples, and with one channel samples and frames
        // are the same number.
        int n = int(seconds * 48000);
        return AudioClip::Create("tone", n, 1, 48000, std::vector<float>(size_t(n), value));
    }
};

TEST_F(AudioSourceTest, PlaysPausesAndEndsOnTheFrameClock) {
    auto clip = Tone(0.5f, 0.1f);
    auto* src = GameObject::Create("S")->AddComponent<AudioSource>();
    EXPECT_FALSE(src->isPlaying());
    src->Play();  // no clip: nothing
    EXPECT_FALSE(src->isPlaying());
    src->SetClip(clip.get());
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    Frames(15);  // 0.25 s
    EXPECT_NEAR(src->time(), 0.25f, 0.001f);
    src->Pause();
    EXPECT_FALSE(src->isPlaying());
    // A full second of pause is longer than the whole clip, so a clock that kept running would
    // show up as a changed time below.
    Frames(60);
    src->UnPause();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.25f, 0.001f);
    // 15 + 14 frames is 29/60 = 0.483 s, just short of the 0.5 s clip.
    Frames(14);
    EXPECT_TRUE(src->isPlaying());
    // Frame 31 is at 0.517 s. Stepping two frames avoids testing exactly on the end at frame 30.
    Frames(2);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0f);

    // Looping keeps it going; Stop ends it at once.
    src->SetLoop(true);
    src->Play();
    // 1.5 s, three times the clip's length.
    Frames(90);
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
}

// A mono 16-bit WAV file of `n` frames at 48 kHz, every sample `v`.
std::vector<uint8_t> WavBytes(int n, int16_t v) {
    std::vector<uint8_t> w;
    // Writes the low byte first, as RIFF requires, whatever the host's byte order.
    auto u32 = [&](uint32_t x) {
        for (int i = 0; i < 4; ++i) w.push_back(uint8_t(x >> (8 * i)));
    };
    auto u16 = [&](uint16_t x) { w.push_back(uint8_t(x)), w.push_back(uint8_t(x >> 8)); };
    auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36, plus two bytes a sample. For 4800 frames that is 9636.
    tag("RIFF"), u32(36 + uint32_t(n) * 2), tag("WAVE");
    // PCM, one channel. The byte rate is 48000 * 2 = 96000, with 2 bytes a frame and 16 bits a
    // sample.
    tag("fmt "), u32(16), u16(1), u16(1), u32(48000), u32(96000), u16(2), u16(16);
    tag("data"), u32(uint32_t(n) * 2);
    for (int i = 0; i < n; ++i) u16(uint16_t(v));
    return w;
}

// The null device keeps a clip's time from its header without decoding it; a device that
// records the sound decodes it at the play.
TEST_F(AudioSourceTest, OnTheNullDeviceClipsPlayWithoutBeingDecoded) {
    std::string err;
    auto clip = AudioClip::FromEncoded(WavBytes(4800, 8000), "short", &err);  // 0.1 s
    ASSERT_TRUE(clip) << err;
    auto* src = GameObject::Create("S")->AddComponent<AudioSource>();
    src->SetClip(clip.get());
    src->Play();
    // 3/60 = 0.05 s, half of the clip; the four frames after it reach 0.117 s, past the end.
    Frames(3);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.05f, 0.001f);
    Frames(4);
    EXPECT_FALSE(src->isPlaying());
    src->SetLoop(true);
    src->Play();
    Frames(20);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_FALSE(clip->isDecoded());

    testsupport::TempDir dir;
    ASSERT_TRUE(Audio::Open({AudioOutput::Kind::Wav, (dir / "mix.wav").string(), 48000}));
    // Nothing steps a frame between this play and the check, so the decoding has to happen inside
    // Play itself.
    src->Play();
    EXPECT_TRUE(clip->isDecoded());
    EXPECT_TRUE(src->isPlaying());
    Audio::Close();
    EXPECT_TRUE(log.errors().empty());
}

// Clips of the common formats take their layout and length from their own header reader;
// libsndfile, reading the same bytes, agrees, and decodes as many frames. Files it writes
// itself: WAV of several sample formats, Ogg Vorbis.
TEST_F(AudioSourceTest, ClipHeadersAgreeWithWhatTheDecoderReads) {
    testsupport::TempDir dir;
    struct Case {
        int format, channels, rate, frames;
    } cases[] = {{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 801},
                 {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 44100, 4410},
                 {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 100},
                 {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 22050, 33},
                 {SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 48000, 2000},
                 {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100, 44100},
                 {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 22050, 12345}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.frames));
        // All cases share one path; opening it for writing replaces the previous case's file.
        const std::string path = (dir / "clip").string();
        SF_INFO info{};
        info.samplerate = c.rate, info.channels = c.channels, info.format = c.format;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_TRUE(f) << sf_strerror(nullptr);
        // Samples are interleaved, so the buffer holds frames times channels, while
        // sf_writef_float counts frames.
        std::vector<float> tone(size_t(c.frames) * size_t(c.channels));
        // A peak of 0.3 stays well inside full scale, so the integer formats don't clip.
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * std::sin(float(i) * 0.05f);
        sf_writef_float(f, tone.data(), c.frames);
        // Closing completes the header and flushes the data, so it has to come before the file is
        // read back.
        sf_close(f);
        SF_INFO read{};
        f = sf_open(path.c_str(), SFM_READ, &read);
        ASSERT_TRUE(f);
        sf_close(f);

        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        // 44 bytes is the size of a plain PCM WAV header without samples.
        ASSERT_GT(bytes.size(), 44u);
        std::string err;
        auto clip = AudioClip::FromEncoded(bytes, "clip", &err);
        ASSERT_TRUE(clip) << err;
        EXPECT_EQ(clip->channels(), read.channels);
        EXPECT_EQ(clip->frequency(), read.samplerate);
        EXPECT_EQ(clip->samples(), read.frames);
        // This has to be checked before GetData, which makes the clip decode.
        EXPECT_FALSE(clip->isDecoded());
        EXPECT_EQ(clip->GetData().size(), size_t(read.frames) * size_t(read.channels));
        // Asked again after decoding: the length taken from the header must not shift once the
        // real samples are there.
        EXPECT_EQ(clip->samples(), read.frames);

        // Cut short: the WAV header's length follows the bytes there are; the decoder agrees.
        if ((c.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_OGG) {
            // Seven bytes is no whole number of frames at 2, 4, 6 or 8 bytes each, so the cut can
            // leave a partial frame that both readers must drop.
            auto cut = AudioClip::FromEncoded({bytes.begin(), bytes.end() - 7}, "cut", &err);
            ASSERT_TRUE(cut) << err;
            // Taken before GetData, so it is the header reader's count that gets compared with the
            // decoded size.
            const int frames = cut->samples();
            EXPECT_EQ(cut->GetData().size() / size_t(c.channels), size_t(frames));
        }
    }
    // The Ogg signature alone is not enough to make a clip. The error pointer is optional.
    EXPECT_FALSE(AudioClip::FromEncoded({'O', 'g', 'g', 'S', 0, 2}, "short", nullptr));
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(AudioSourceTest, AClipThatDoesNotDecodeIsSkippedWithOneErrorLine) {
    // A WAV header that promises samples the data does not hold.
    std::vector<uint8_t> bad = {'R', 'I', 'F', 'F', 36, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm', 't',
                                ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0x80, 0xBB, 0,   0,   0,   0x77,
                                1,   0,   2,   0,   16, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
    std::string err;
    auto clip = AudioClip::FromEncoded(bad, "Bad", &err);
    ASSERT_TRUE(clip) << err;
    auto* src = GameObject::Create("S")->AddComponent<AudioSource>();
    src->SetClip(clip.get());
    src->Play();
    // The second play must stay as silent in the log as in the mix: one error line covers both.
    src->Play();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(log.errors().size(), 1u);
    Frames(2);
}

TEST_F(AudioSourceTest, TheWavDeviceHoldsTheMixAtTheFrameTimes) {
    testsupport::TempDir dir;
    std::string path = (dir / "mix.wav").string();
    ASSERT_TRUE(Audio::Open({AudioOutput::Kind::Wav, path, 48000}));
    auto clip = Tone(0.1f, 0.5f);
    auto* src = GameObject::Create("S")->AddComponent<AudioSource>();
    src->SetClip(clip.get());
    Frames(30);  // 0.5 s of silence
    src->SetVolume(0.5f);
    src->Play();
    Frames(30);
    // The recording is closed before libsndfile opens it, so its length is final.
    Audio::Close();

    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_TRUE(f);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    // 60 frames are one second: the silence before and after the clip is recorded too.
    EXPECT_EQ(info.frames, 48000);
    std::vector<float> s(size_t(info.frames) * 2);
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    // Picks the left sample of the stereo frame at t seconds; 0.25 s is frame 12000, index 24000.
    auto at = [&](double t) { return s[size_t(t * 48000) * 2]; };
    EXPECT_EQ(at(0.25), 0.0f);
    // The clip sounds from 0.5 s to 0.6 s at 0.5 * 0.5 = 0.25. The probes keep clear of both
    // edges.
    EXPECT_NEAR(at(0.501), 0.25f, 1e-6);
    EXPECT_NEAR(at(0.59), 0.25f, 1e-6);
    EXPECT_EQ(at(0.61), 0.0f);
}

TEST_F(AudioSourceTest, WithoutAnAudioDeviceTheNullDeviceKeepsTheTiming) {
    // SDL can't start audio with an unknown driver name. The variable belongs to the whole
    // process, so it is unset right after the open.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(Audio::Open({AudioOutput::Kind::Sdl, {}, 48000}));
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_STREQ(Audio::deviceName(), "null");
    int lines = 0;
    // rfind with position 0 matches only at the start of the line, so this counts lines with that
    // prefix.
    for (const auto& l : log.lines()) lines += l.text.rfind("Audio: no audio device", 0) == 0;
    EXPECT_EQ(lines, 1);
    auto clip = Tone(0.1f, 0.1f);
    auto* src = GameObject::Create("S")->AddComponent<AudioSource>();
    src->SetClip(clip.get());
    src->Play();
    Frames(5);
    EXPECT_TRUE(src->isPlaying());
    Frames(2);
    EXPECT_FALSE(src->isPlaying());

    AudioOutput out;
    std::string err;
    // The path is compared only if parsing succeeded, as && stops at the first false.
    EXPECT_TRUE(AudioOutput::Parse("wav:/tmp/x.wav", out, &err) && out.path == "/tmp/x.wav");
    EXPECT_FALSE(AudioOutput::Parse("wav:", out, &err));
    EXPECT_FALSE(AudioOutput::Parse("speaker", out, &err));
    // The message of the last failed parse has to list the accepted forms.
    EXPECT_NE(err.find("null, sdl or wav:PATH"), std::string::npos);
}

}  // namespace
