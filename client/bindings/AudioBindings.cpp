// Audio and haptics for the scripts: AudioPlayer, VibrationController.
#include "audio/AudioPlayer.h"
#include "audio/VibrationController.h"
#include "bindings/Bindings.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

void RegisterAudio(lua_State* L) {
    lua::Class<AudioPlayer, MonoBehaviour>(L, "Game", "AudioPlayer").Describe();
    lua::Class<VibrationController, MonoBehaviour>(L, "Game", "VibrationController").Describe();
}

}  // namespace client::bindings
