/*
 * Turns a component's play, pause and seek calls into commands for one mixer voice. The voice is
 * taken at the first Play that needs it and kept until Release, while m_play names the current
 * play and is zero when there is none. A play that ends by itself leaves m_play set, so its end
 * has to be read from the mixer. Settings made without a live play are held here and passed on by
 * the next Play.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/Audio.h"
#include "engine/core/Debug.h"

namespace engine {

AudioSource::AudioSource(const AudioSource& o)
    : Behaviour(o), m_clip(o.m_clip), m_volume(o.m_volume), m_loop(o.m_loop) {}

AudioSource::~AudioSource() {
    Release();
}

// Runs from both OnDestroy and the destructor; setting m_voice to -1 keeps the voice from being
// put on the free list twice.
void AudioSource::Release() {
    if (m_voice >= 0) Audio::mixer().FreeVoice(m_voice);
    m_voice = -1;
    m_play = 0;
}

void AudioSource::OnDestroy() {
    Release();
}

void AudioSource::SetClip(AudioClip* clip) {
    if (clip == m_clip.get()) return;
    Stop();
    m_clip = clip;
}

void AudioSource::SetVolume(float v) {
    m_volume = std::clamp(v, 0.0f, 1.0f);
    if (m_play) Audio::mixer().SetVolume(m_voice, m_volume);
}

void AudioSource::SetLoop(bool v) {
    m_loop = v;
    if (m_play) Audio::mixer().SetLoop(m_voice, v);
}

void AudioSource::Play() {
    AudioClip* c = m_clip.get();
    Mixer& mixer = Audio::mixer();
    if (m_play) {
        mixer.Stop(m_voice);
        m_play = 0;
    }
    m_paused = false;
    if (!c) return;
    // Without sound a clip whose length is known is not decoded: the play only keeps time.
    const bool silent = !Audio::audible() && !c->isDecoded() && c->samples() > 0;
    std::shared_ptr<const std::vector<float>> data;
    if (!silent) {
        data = c->SharedData();
        if (data->empty()) return;  // not decodable: the clip logged it
    }
    if (m_voice < 0 && (m_voice = mixer.AllocVoice()) < 0) {
        Debug::LogWarning("Audio: every voice is in use; '" + c->name() + "' is not played");
        return;
    }
    // Starting clears the voice's paused state and takes the position SetTime left. That position
    // serves one play, hence the reset after it.
    m_play = silent ? mixer.StartSilent(m_voice, c->samples(), c->frequency(), m_startFrame, m_loop)
                    : mixer.Start(m_voice, std::move(data), c->channels(), c->frequency(), m_startFrame,
                                  m_volume, m_loop);
    m_startFrame = 0;
}

void AudioSource::Stop() {
    if (m_play) Audio::mixer().Stop(m_voice);
    m_play = 0;
    m_paused = false;
    m_startFrame = 0;
}

void AudioSource::Pause() {
    if (!isPlaying()) return;
    m_paused = true;
    Audio::mixer().SetPaused(m_voice, true);
}

void AudioSource::UnPause() {
    if (!m_paused) return;
    m_paused = false;
    if (m_play) Audio::mixer().SetPaused(m_voice, false);
}

bool AudioSource::isPlaying() const {
    return m_play && !m_paused && !Audio::mixer().Ended(m_voice, m_play);
}

float AudioSource::time() const {
    AudioClip* c = m_clip.get();
    if (!c || c->frequency() <= 0) return 0;
    if (!m_play) return float(m_startFrame / c->frequency());
    const Mixer& mixer = Audio::mixer();
    if (mixer.Ended(m_voice, m_play)) return 0;
    // Until the mixer has taken the Start, the published position still belongs to the voice's
    // previous use.
    if (!mixer.Applied(m_play)) return 0;
    return float(mixer.Position(m_voice) / c->frequency());
}

void AudioSource::SetTime(float seconds) {
    AudioClip* c = m_clip.get();
    // The mixer counts in clip frames: 1.5 seconds at 44100 Hz is frame 66150.
    double frame = c ? std::max(0.0, double(seconds) * c->frequency()) : 0.0;
    if (m_play && !Audio::mixer().Ended(m_voice, m_play))
        Audio::mixer().Seek(m_voice, frame);
    else
        m_startFrame = frame;
}

namespace {
float g_listenerVolume = 1;
}

float AudioListener::volume() {
    return g_listenerVolume;
}
void AudioListener::SetVolume(float v) {
    // There is no upper limit here, because the mixer clamps the finished samples.
    g_listenerVolume = std::max(v, 0.0f);
    Audio::mixer().SetMasterVolume(g_listenerVolume);
}

}  // namespace engine

// Scripts add it through the component registry.
VORNIX_REGISTER_COMPONENT(engine::AudioSource);
VORNIX_REGISTER_COMPONENT(engine::AudioListener);
