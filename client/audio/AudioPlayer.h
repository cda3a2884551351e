// The game's music on one channel and its sound effects, each on a short-lived channel of
// its own, with mute switches and volumes for both. Clips load through the asset bundle
// manager by asset path. All sources and the listener sit on the singleton's own object.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/MonoSingleton.h"
#include "engine/audio/AudioSource.h"

namespace client {

class AudioPlayer : public MonoSingleton<AudioPlayer> {
public:
    template <class M>
    static void Describe(M& m) {
        m.StaticProperty("Instance", [] { return Instance(); })
            .Property("musicSource", &AudioPlayer::musicSource)
            .Property("MusicMute", &AudioPlayer::MusicMute, &AudioPlayer::SetMusicMute)
            .Property("SoundMute", &AudioPlayer::SoundMute, &AudioPlayer::SetSoundMute)
            .Property("MusicVolume", &AudioPlayer::MusicVolume, &AudioPlayer::SetMusicVolume)
            .Property("SoundVolume", &AudioPlayer::SoundVolume, &AudioPlayer::SetSoundVolume)
            .Property("MusicTime", &AudioPlayer::MusicTime)
            .Property("soundCount", [](const AudioPlayer& p) { return int(p.soundsAudio().size()); })
            .Method("StopMusic", &AudioPlayer::StopMusic)
            .Method("PauseMusic", &AudioPlayer::PauseMusic)
            .Method("UnPauseMusic", &AudioPlayer::UnPauseMusic)
            .Method("StopSound", &AudioPlayer::StopSound)
            .Method("PreLoadMusic", &AudioPlayer::PreLoadMusic)
            .Method("PlayMusic",
                    [](AudioPlayer& p, std::optional<std::string> path, std::optional<bool> loop) {
                        if (path)
                            p.PlayMusic(*path, loop.value_or(false));
                        else
                            p.PlayMusic();
                    })
            .Method("PlaySound", &AudioPlayer::PlaySound);
    }

    engine::AudioSource* musicSource() const { return music.get(); }
    bool MusicMute() const { return musicMute; }
    void SetMusicMute(bool mute);
    bool SoundMute() const { return soundMute; }
    void SetSoundMute(bool mute);
    float MusicVolume() const { return musicVolume; }
    void SetMusicVolume(float volume);
    float SoundVolume() const { return soundVolume; }
    void SetSoundVolume(float volume);
    // The music channel's playback position in seconds.
    float MusicTime() const;

    void StopMusic();
    void PauseMusic();
    void UnPauseMusic();
    void StopSound();
    // Stops the music channel and puts the clip on it without playing.
    void PreLoadMusic(const std::string& path);
    // Plays the clip on the music channel once (nothing without a clip).
    void PlayMusic();
    void PlayMusic(const std::string& path, bool loop);
    // A new effect channel playing the clip once (nothing while effects are muted).
    void PlaySound(const std::string& path);

    // The live effect channels by id.
    const std::map<uint32_t, engine::Ref<engine::AudioSource>>& soundsAudio() const { return m_soundsAudio; }
    // The id of the next effect channel (wraps at 2^32).
    uint32_t soundId = 0;

protected:
    void Init() override;
    void Update() override;

private:
    engine::AudioClip* LoadClip(const std::string& path) const;
    void ApplySoundVolume();

    engine::Ref<engine::AudioSource> music;
    std::map<uint32_t, engine::Ref<engine::AudioSource>> m_soundsAudio;
    bool musicMute = false;
    bool soundMute = false;
    float musicVolume = 0.5f;
    float soundVolume = 1.0f;
};

}  // namespace client
