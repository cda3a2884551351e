// Audio sources and the listener. A source plays its clip on a mixer voice: volume, loop,
// play, stop, pause, unpause, isPlaying and the playback position (`time`, in seconds).
#pragma once

#include <cstdint>

#include "engine/assets/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource final : public Behaviour {
public:
    template <class M>
    static void Describe(M& m) {
        m.Property("clip", &AudioSource::clip, &AudioSource::SetClip)
            .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
            .Property("loop", &AudioSource::loop, &AudioSource::SetLoop)
            .Property("isPlaying", &AudioSource::isPlaying)
            .Property("time", &AudioSource::time, &AudioSource::SetTime)
            .Method("Play", &AudioSource::Play)
            .Method("Stop", &AudioSource::Stop)
            .Method("Pause", &AudioSource::Pause)
            .Method("UnPause", &AudioSource::UnPause);
    }

    AudioSource() = default;
    AudioSource(const AudioSource& o);  // copies the settings, not the playback
    ~AudioSource() override;

    AudioClip* clip() const { return m_clip.get(); }
    // A new clip stops the current one.
    void SetClip(AudioClip* clip);
    float volume() const { return m_volume; }
    void SetVolume(float v);
    bool loop() const { return m_loop; }
    void SetLoop(bool v);

    // Plays the clip from the start (a clip that does not decode is skipped: its one error
    // line is the clip's).
    void Play();
    void Stop();
    void Pause();
    // Resumes a paused play (nothing otherwise).
    void UnPause();
    // Playing and not paused; false once a play that does not loop has reached its end.
    bool isPlaying() const;
    // Playback position in seconds (0 when stopped or ended).
    float time() const;
    void SetTime(float seconds);

protected:
    void OnDestroy() override;

private:
    void Release();
    Ref<AudioClip> m_clip;
    float m_volume = 1;
    bool m_loop = false;
    int m_voice = -1;
    uint64_t m_play = 0;  // the mixer's id of the current play (0: none)
    bool m_paused = false;
    double m_startFrame = 0;
};

// The ear of the scene; its static volume is the master volume of the mix.
class AudioListener final : public Behaviour {
public:
    template <class M>
    static void Describe(M& m) {
        m.StaticProperty("volume", &AudioListener::volume, &AudioListener::SetVolume);
    }

    static float volume();
    static void SetVolume(float v);
};

}  // namespace engine
