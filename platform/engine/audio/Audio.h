// The audio output: one mixer and the device it plays through.
//   sdl       SDL2 audio; the mixer renders on SDL's audio thread
//   null      no sound; the mixer renders on the main thread at the end of each frame, by
//             the frame's unscaled time, so sources play and end with the same timing
//   wav:PATH  like null, and the mix is written to a WAV file (32-bit float, stereo)
// Without Open, the first use opens the null device at 48 kHz.
#pragma once

#include <string>

#include "engine/audio/Mixer.h"

namespace engine {

struct AudioOutput {
    enum class Kind { Null, Sdl, Wav };
    Kind kind = Kind::Null;
    std::string path;  // Wav
    int rate = 48000;

    // "null", "sdl" or "wav:PATH"; false (with `error`) for anything else.
    static bool Parse(const std::string& text, AudioOutput& out, std::string* error = nullptr);
};

class Audio {
public:
    // Closes the current device and opens `output`. A device that cannot be opened falls
    // back to the null device with one info line; false then.
    static bool Open(const AudioOutput& output);
    // Stops the device (a WAV file is finished) and drops every voice.
    static void Close();
    static Mixer& mixer();
    // "null", "sdl" or "wav".
    static const char* deviceName();
    // Whether the device makes sound (sdl) or records it (wav); sources on the null device
    // keep their time without decoding their clips.
    static bool audible();
    // Frame-clocked devices: renders `seconds` more of the mix (called at each frame's end).
    static void Advance(double seconds);
    // Frames rendered so far by a frame-clocked device.
    static int64_t framesRendered();
};

}  // namespace engine
