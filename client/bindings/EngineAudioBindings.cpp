// Audio for the scripts: AudioClip, AudioSource, AudioListener.
#include "bindings/Bindings.h"
#include "engine/audio/AudioSource.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

// Registers the audio classes under Engine, naming Object as the base of AudioClip and Behaviour
// as the base of both AudioSource and AudioListener.
void RegisterEngineAudio(lua_State* L) {
    lua::Class<AudioClip, Object>(L, "Engine", "AudioClip").Describe();
    lua::Class<AudioSource, Behaviour>(L, "Engine", "AudioSource").Describe();
    lua::Class<AudioListener, Behaviour>(L, "Engine", "AudioListener").Describe();
}

}  // namespace client::bindings
