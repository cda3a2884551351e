/*
 * Plays music on one lasting AudioSource and gives each sound effect a new one, kept in a map by
 * id. PlaySound adds an entry, Update removes those that have finished, and StopSound removes them
 * all at once. Mute flags and volumes are stored apart, so muting sets a channel's volume to 0
 * without losing the chosen level. Init has to run first, as it creates the music source; without
 * one the music methods do nothing.
 */
#include "audio/AudioPlayer.h"

#include <vector>

#include "assets/AssetBundleManager.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace client {

using engine::AudioClip;
using engine::AudioSource;

void AudioPlayer::Init() {
    gameObject()->AddComponent<engine::AudioListener>();
    music = gameObject()->AddComponent<AudioSource>();
    m_soundsAudio.clear();
    musicMute = false;
    soundMute = false;
}

AudioClip* AudioPlayer::LoadClip(const std::string& path) const {
    // The cast gives null when the loaded asset is not an AudioClip.
    return dynamic_cast<AudioClip*>(AssetBundleManager::Instance()->LoadAsset(path, "AudioClip"));
}

// ---------------------------------------------------------------- music

void AudioPlayer::PlayMusic(const std::string& path, bool loop) {
    AudioSource* m = music.get();
    if (!m) return;
    m->SetClip(LoadClip(path));
    m->Play();
    m->SetLoop(loop);
}

void AudioPlayer::PreLoadMusic(const std::string& path) {
    AudioSource* m = music.get();
    if (!m) return;
    // The old clip is stopped before the swap; PlayMusic without a path starts the new one later.
    m->Stop();
    m->SetClip(LoadClip(path));
}

void AudioPlayer::PlayMusic() {
    AudioSource* m = music.get();
    if (!m || !m->clip()) return;
    m->SetLoop(false);
    m->Play();
}

void AudioPlayer::StopMusic() {
    AudioSource* m = music.get();
    if (m && m->clip() && m->isPlaying()) m->Stop();
}

void AudioPlayer::PauseMusic() {
    AudioSource* m = music.get();
    if (m && m->clip() && m->isPlaying()) m->Pause();
}

void AudioPlayer::UnPauseMusic() {
    AudioSource* m = music.get();
    if (m && m->clip() && !m->isPlaying()) m->UnPause();
}

float AudioPlayer::MusicTime() const {
    AudioSource* m = music.get();
    return m ? m->time() : 0.0f;
}

void AudioPlayer::SetMusicMute(bool mute) {
    musicMute = mute;
    // The music runs on silently while muted, so unmuting resumes it further along, not where it
    // went quiet.
    if (AudioSource* m = music.get()) m->SetVolume(mute ? 0.0f : musicVolume);
}

void AudioPlayer::SetMusicVolume(float volume) {
    musicVolume = volume;
    // While muted the value is only stored: after SetMusicVolume(0.8f) the channel stays at 0
    // until SetMusicMute(false) applies 0.8.
    if (musicMute) return;
    if (AudioSource* m = music.get()) m->SetVolume(volume);
}

// ---------------------------------------------------------------- effects

void AudioPlayer::PlaySound(const std::string& path) {
    // A sound requested while muted is dropped, so unmuting does not bring it back; sounds already
    // running continue at volume 0.
    if (soundMute) return;
    AudioClip* clip = LoadClip(path);
    AudioSource* s = gameObject()->AddComponent<AudioSource>();
    m_soundsAudio[soundId] = s;
    ++soundId;
    s->SetClip(clip);
    s->SetVolume(soundVolume);
    s->Play();
}

void AudioPlayer::Update() {
    // The ids are copied first because erasing an entry would invalidate the iterator of a loop
    // over the map itself.
    std::vector<uint32_t> ids;
    ids.reserve(m_soundsAudio.size());
    for (const auto& [id, source] : m_soundsAudio) ids.push_back(id);
    for (uint32_t id : ids) {
        auto it = m_soundsAudio.find(id);
        AudioSource* s = it->second.get();
        // An entry goes when its source has stopped playing or no longer exists; only in the first
        // case is there a component left to destroy.
        if (s && s->isPlaying()) continue;
        if (s) engine::Destroy(s);
        m_soundsAudio.erase(it);
    }
}

void AudioPlayer::StopSound() {
    for (auto& [id, source] : m_soundsAudio) {
        if (AudioSource* s = source.get()) {
            s->Stop();
            engine::Destroy(s);
        }
    }
    m_soundsAudio.clear();
}

void AudioPlayer::ApplySoundVolume() {
    // Reaches only sounds already started; later ones take soundVolume in PlaySound.
    for (auto& [id, source] : m_soundsAudio)
        if (AudioSource* s = source.get()) s->SetVolume(soundMute ? 0.0f : soundVolume);
}

void AudioPlayer::SetSoundMute(bool mute) {
    soundMute = mute;
    ApplySoundVolume();
}

void AudioPlayer::SetSoundVolume(float volume) {
    soundVolume = volume;
    ApplySoundVolume();
}

}  // namespace client

// Scripts add it through the component registry.
VORNIX_REGISTER_COMPONENT(client::AudioPlayer);
