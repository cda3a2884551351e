// Audio and haptics for the scripts: AudioPlayer, VibrationController.
#include "audio/AudioPlayer.h"
#include "audio/VibrationController.h"
#include "bindings/Bindings.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

void RegisterAudio(lua_State* L) {
    lua::Class<AudioPlayer, MonoBehaviour>(L, "Game", "AudioPlayer")
        .StaticProperty("Instance", [] { return AudioPlayer::Instance(); })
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

    lua::Class<VibrationController, MonoBehaviour>(L, "Game", "VibrationController")
        .StaticProperty("Instance", [] { return VibrationController::Instance(); })
        .Property("vibrate", &VibrationController::vibrate, &VibrationController::SetVibrate)
        .Method("HapticLightImpact", &VibrationController::HapticLightImpact)
        .Method("HapticHeavyImpact", &VibrationController::HapticHeavyImpact)
        .Method("HapticSuccess", &VibrationController::HapticSuccess)
        .Method("HapticFailure", &VibrationController::HapticFailure);
}

}  // namespace client::bindings
