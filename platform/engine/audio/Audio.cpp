/*
 * Owns the one mixer and drives it from whichever clock the open device has. With SDL, the
 * callback renders on the audio thread; with the null and WAV devices, an end-of-frame hook
 * renders as many frames as the elapsed time calls for. Only one side may render at a time, so
 * Open first stops the old device and hands rendering back to the main thread, then switches it
 * over once an SDL device has opened. The same hook lets the mixer drop retired samples.
 */
#include "engine/audio/Audio.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/assets/SndFile.h"
#include "engine/core/Debug.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/QuietStderr.h"
#include "engine/core/Time.h"
#include "engine/platform/Sdl2.h"

namespace engine {

namespace {

struct State {
    Mixer mixer;
    AudioOutput::Kind kind = AudioOutput::Kind::Null;
    const Sdl2* sdlApi = nullptr;
    SDL_AudioDeviceID sdl = 0;
    const SndFile* sf = nullptr;
    SNDFILE* wav = nullptr;
    std::vector<float> scratch;
    double clock = 0;      // seconds the frame-clocked device has been advanced
    int64_t rendered = 0;  // frames it has rendered
    bool hooked = false;
};

// The state is never deleted, so sources destroyed late in shutdown can still reach the mixer. The
// hook goes in on first use, whatever that use is.
State& AudioState() {
    static auto* s = new State();
    if (!s->hooked) {
        s->hooked = true;
        PlayerLoop::AddHook(LoopPhase::EndOfFrame, 900, [] {
            Audio::Advance(Time::unscaledDeltaTime());
            AudioState().mixer.Collect();
        });
    }
    return *s;
}

void SdlCallback(void* user, Uint8* stream, int len) {
    // len counts bytes, and a stereo float frame takes 8, so a 4096-byte buffer asks for 512
    // frames.
    static_cast<Mixer*>(user)->Render(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

// The SDL device is closed before the mixer is told that the main thread renders; the other way
// round, both threads could consume commands at once.
void StopDevice(State& s) {
    if (s.sdl) {
        s.sdlApi->SDL_CloseAudioDevice(s.sdl);  // waits for the callback to return
        s.sdl = 0;
    }
    if (s.wav) {
        s.sf->sf_close(s.wav);
        s.wav = nullptr;
    }
    s.kind = AudioOutput::Kind::Null;
    s.mixer.SetRenderOnMainThread(true);
}

}  // namespace

bool AudioOutput::Parse(const std::string& text, AudioOutput& out, std::string* error) {
    out = {};
    if (text == "null") return true;
    if (text == "sdl") {
        out.kind = Kind::Sdl;
        return true;
    }
    if (text.rfind("wav:", 0) == 0 && text.size() > 4) {
        out.kind = Kind::Wav;
        out.path = text.substr(4);
        return true;
    }
    if (error) *error = "expected null, sdl or wav:PATH (got '" + text + "')";
    return false;
}

bool Audio::Open(const AudioOutput& output) {
    State& s = AudioState();
    StopDevice(s);
    s.clock = 0;
    s.rendered = 0;
    s.mixer.SetOutputRate(output.rate);
    switch (output.kind) {
        case AudioOutput::Kind::Null:
            return true;
        case AudioOutput::Kind::Wav: {
            std::string missing;
            s.sf = SndFile::Load(&missing);
            if (!s.sf) {
                Debug::Log("Audio: cannot write the WAV file '" + output.path + "' (" + missing +
                           "); no sound");
                return false;
            }
            SF_INFO info;
            std::memset(&info, 0, sizeof info);
            // Read back from the mixer, which raises a rate below 1 to 1, so that file and mix
            // agree.
            info.samplerate = s.mixer.outputRate();
            info.channels = 2;
            info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
            s.wav = s.sf->sf_open(output.path.c_str(), SFM_WRITE, &info);
            if (!s.wav) {
                Debug::Log("Audio: cannot write the WAV file '" + output.path + "' (" +
                           s.sf->sf_strerror(nullptr) + "); no sound");
                return false;
            }
            // libsndfile then updates the header after each write, which keeps the file readable
            // even if the program ends without closing it.
            s.sf->sf_command(s.wav, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
            s.kind = AudioOutput::Kind::Wav;
            return true;
        }
        case AudioOutput::Kind::Sdl: {
            // The sound libraries print their own lines while devices are probed; one line of
            // ours says what came of it.
            std::string missing;
            const Sdl2* sdl = s.sdlApi = Sdl2::Load(&missing);
            if (!sdl) {
                Debug::Log("Audio: no audio device (" + missing + "); no sound");
                return false;
            }
            std::optional<QuietStderr> quiet(std::in_place);
            if (!sdl->SDL_WasInit(SDL_INIT_AUDIO) && sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                quiet.reset();
                Debug::Log(std::string("Audio: no audio device (") + sdl->SDL_GetError() + "); no sound");
                return false;
            }
            SDL_AudioSpec want{}, have{};
            want.freq = output.rate;
            want.format = AUDIO_F32SYS;
            want.channels = 2;
            want.samples = 512;
            want.callback = SdlCallback;
            want.userdata = &s.mixer;
            s.sdl = sdl->SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
            quiet.reset();
            if (!s.sdl) {
                Debug::Log(std::string("Audio: no audio device (") + sdl->SDL_GetError() + "); no sound");
                return false;
            }
            // Only the frequency may differ from what was asked; SDL converts format and channels,
            // so the callback can rely on stereo floats. If 44100 is granted for 48000 asked,
            // plays must be stepped for 44100.
            s.mixer.SetOutputRate(have.freq);
            s.mixer.SetRenderOnMainThread(false);
            s.kind = AudioOutput::Kind::Sdl;
            // SDL opens devices paused, so the callback first runs after this call, when the rate
            // and the render side are already set.
            sdl->SDL_PauseAudioDevice(s.sdl, 0);
            return true;
        }
    }
    return false;
}

void Audio::Close() {
    StopDevice(AudioState());
}

Mixer& Audio::mixer() {
    return AudioState().mixer;
}

const char* Audio::deviceName() {
    switch (AudioState().kind) {
        case AudioOutput::Kind::Sdl:
            return "sdl";
        case AudioOutput::Kind::Wav:
            return "wav";
        default:
            return "null";
    }
}

bool Audio::audible() {
    return AudioState().kind != AudioOutput::Kind::Null;
}

void Audio::Advance(double seconds) {
    State& s = AudioState();
    // The negated test also turns away NaN.
    if (s.kind == AudioOutput::Kind::Sdl || !(seconds > 0)) return;
    s.clock += seconds;
    // The target comes from the total time, not from this frame's share, so rounding does not add
    // up: at 48000 Hz and 144 frames a second (333.33 each) successive calls render 333, 334 and
    // 333.
    int64_t target = std::llround(s.clock * double(s.mixer.outputRate()));
    while (s.rendered < target) {
        int n = int(std::min<int64_t>(target - s.rendered, Mixer::kBlockFrames));
        s.scratch.resize(size_t(n) * 2);
        s.mixer.Render(s.scratch.data(), n);
        if (s.wav) s.sf->sf_writef_float(s.wav, s.scratch.data(), n);
        s.rendered += n;
    }
}

int64_t Audio::framesRendered() {
    return AudioState().rendered;
}

}  // namespace engine
