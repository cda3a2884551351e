// Audio for the scripts: AudioClip, AudioSource, AudioListener.
#include "bindings/Bindings.h"
#include "engine/audio/AudioSource.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

// AudioSource and AudioListener name Behaviour as their base, so enabled and isActiveAndEnabled
// apply to them, while AudioClip is a plain Object with read-only properties.
void RegisterEngineAudio(lua_State* L) {
    lua::Class<AudioClip, Object>(L, "Engine", "AudioClip")
        .Property("length", &AudioClip::length)
        .Property("channels", &AudioClip::channels)
        .Property("frequency", &AudioClip::frequency)
        .Property("samples", &AudioClip::samples);

    // Playback changes through Play, Stop, Pause and UnPause; isPlaying has no setter, so
    // assigning it cannot start or stop a source.
    lua::Class<AudioSource, Behaviour>(L, "Engine", "AudioSource")
        .Property("clip", &AudioSource::clip, &AudioSource::SetClip)
        .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
        .Property("loop", &AudioSource::loop, &AudioSource::SetLoop)
        .Property("isPlaying", &AudioSource::isPlaying)
        .Property("time", &AudioSource::time, &AudioSource::SetTime)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);

    // The volume here is static: it belongs to the class, not to one listener, and is separate
    // from each AudioSource's own volume.
    lua::Class<AudioListener, Behaviour>(L, "Engine", "AudioListener")
        .StaticProperty("volume", &AudioListener::volume, &AudioListener::SetVolume);
}

}  // namespace client::bindings
