/*
 * Drives the client's audio player with small generated sound files and reads the results back
 * from the engine's audio sources. The fixture writes a short effect, a longer music clip and an
 * undecodable file, opens the audio engine, initializes the content and then fetches the player.
 * The tests call the player and step time with Frames at 60 frames a second, so waits are frame
 * counts to compare with the clip lengths.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>

#include "audio/AudioPlayer.h"
#include "client_assets/ContentFixture.h"
#include "engine/audio/Audio.h"

using namespace client;
using engine::AudioSource;

namespace {

// A mono 16-bit WAV of `frames` frames at `rate` holding `value`.
void WriteWav(const std::filesystem::path& p, int frames, int rate, float value) {
    std::filesystem::create_directories(p.parent_path());
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(p.string().c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(f);
    std::vector<float> s(size_t(frames), value);
    sf_writef_float(f, s.data(), frames);
    sf_close(f);
}

class AudioPlayerTest : public testcontent::ContentTest {
protected:
    void WriteContent(const std::filesystem::path& src) override {
        testcontent::WriteSource(src, R"(, {"path": "Audio"})");
        auto audio = src / "Assets/AssetsPackage/Audio";
        WriteWav(audio / "Short.wav", 4800, 48000, 0.25f);  // 0.1 s
        WriteWav(audio / "Music.wav", 24000, 48000, 0.5f);  // 0.5 s
        // Starts with the RIFF tag yet holds no valid WAV, so it is found on disk but fails to
        // decode.
        testcontent::Write(audio / "Broken.wav", "RIFF not really a sound");
    }
    void SetUp() override {
        ContentTest::SetUp();
        engine::Audio::Open({});
        Initialize();
        player = AudioPlayer::Instance();
    }
    AudioSource* music() { return player->musicSource(); }
    AudioPlayer* player = nullptr;
};

TEST_F(AudioPlayerTest, TheMusicChannelPlaysPausesAndTakesItsVolume) {
    ASSERT_TRUE(music());
    EXPECT_NE(player->gameObject()->GetComponent<engine::AudioListener>(), nullptr);
    player->PlayMusic();  // no clip yet
    EXPECT_FALSE(music()->isPlaying());

    player->PreLoadMusic("Audio/Music.wav");
    EXPECT_FALSE(music()->isPlaying());
    ASSERT_TRUE(music()->clip());
    EXPECT_EQ(music()->volume(), 1.0f);  // the engine's default until a volume or mute is set
    player->PlayMusic();                 // once, without looping
    EXPECT_FALSE(music()->loop());
    Frames(12);
    EXPECT_NEAR(player->MusicTime(), 0.2f, 0.002f);
    player->UnPauseMusic();  // playing: nothing
    player->PauseMusic();
    EXPECT_FALSE(music()->isPlaying());
    // 30 frames last 0.5 s, the whole clip, so a pause that let the position run on would be
    // caught.
    Frames(30);
    player->UnPauseMusic();
    EXPECT_NEAR(player->MusicTime(), 0.2f, 0.002f);
    // 20 frames add 0.33 s to the 0.2 s already played, which passes the 0.5 s end.
    Frames(20);
    EXPECT_FALSE(music()->isPlaying());

    player->SetMusicVolume(0.2f);
    EXPECT_FLOAT_EQ(music()->volume(), 0.2f);
    player->SetMusicMute(true);
    EXPECT_EQ(music()->volume(), 0.0f);
    // A volume set under mute is remembered, not applied: the source stays at 0 until unmuting
    // brings 0.3.
    player->SetMusicVolume(0.3f);
    EXPECT_EQ(music()->volume(), 0.0f);
    player->SetMusicMute(false);
    EXPECT_FLOAT_EQ(music()->volume(), 0.3f);

    player->PlayMusic("Audio/Music.wav", true);
    EXPECT_TRUE(music()->loop());
    // One second is two lengths of the clip, so only looping keeps it playing.
    Frames(60);
    EXPECT_TRUE(music()->isPlaying());
    player->StopMusic();
    EXPECT_FALSE(music()->isPlaying());
}

TEST_F(AudioPlayerTest, EffectChannelsGetConsecutiveIdsThatWrapAndGoWhenTheyEnd) {
    // The first sound takes 0xFFFFFFFF, the counter wraps, the second takes 0 and the next id is
    // 1; in the ordered map the later sound therefore comes first.
    player->soundId = 0xFFFFFFFFu;
    player->PlaySound("Audio/Short.wav");
    player->PlaySound("Audio/Short.wav");
    ASSERT_EQ(player->soundsAudio().size(), 2u);
    EXPECT_EQ(player->soundsAudio().begin()->first, 0u);
    EXPECT_EQ(player->soundsAudio().rbegin()->first, 0xFFFFFFFFu);
    EXPECT_EQ(player->soundId, 1u);
    for (auto& [id, s] : player->soundsAudio()) EXPECT_TRUE(s->isPlaying());
    Frames(3);
    EXPECT_EQ(player->soundsAudio().size(), 2u);
    Frames(6);  // 0.15 s: both clips have ended
    EXPECT_TRUE(player->soundsAudio().empty());
    EXPECT_EQ(player->gameObject()->GetComponents<AudioSource>().size(), 1u);  // the music channel

    // Volume and mute reach live channels; a muted effect is not played at all.
    player->PlaySound("Audio/Short.wav");
    player->SetSoundVolume(0.4f);
    AudioSource* live = player->soundsAudio().begin()->second.get();
    EXPECT_FLOAT_EQ(live->volume(), 0.4f);
    player->SetSoundMute(true);
    EXPECT_EQ(live->volume(), 0.0f);
    player->PlaySound("Audio/Short.wav");
    EXPECT_EQ(player->soundsAudio().size(), 1u);
    player->SetSoundMute(false);
    EXPECT_FLOAT_EQ(live->volume(), 0.4f);
    player->StopSound();
    EXPECT_TRUE(player->soundsAudio().empty());
    // The map empties at once, but the component count is checked a frame later, which leaves time
    // for deferred destruction.
    Frames(1);
    EXPECT_EQ(player->gameObject()->GetComponents<AudioSource>().size(), 1u);
}

TEST_F(AudioPlayerTest, AMissingOrBrokenClipIsSkippedAndItsChannelRemoved) {
    player->PlaySound("Audio/Nothing.wav");
    player->PlaySound("Audio/Broken.wav");
    // Even a failed load leaves a channel entry at first, which is gone after one frame.
    EXPECT_EQ(player->soundsAudio().size(), 2u);
    EXPECT_FALSE(log.errors().empty());
    Frames(1);
    EXPECT_TRUE(player->soundsAudio().empty());
    player->PlaySound("Audio/Short.wav");
    EXPECT_TRUE(player->soundsAudio().begin()->second->isPlaying());
}

}  // namespace
