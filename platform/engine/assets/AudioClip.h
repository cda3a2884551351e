// Audio clips: WAV or OGG data read through libsndfile. Loading reads only the header
// (channels, frequency, length); the samples are decoded on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class AudioClip final : public Object {
public:
    template <class M>
    static void Describe(M& m) {
        m.Property("length", &AudioClip::length)
            .Property("channels", &AudioClip::channels)
            .Property("frequency", &AudioClip::frequency)
            .Property("samples", &AudioClip::samples);
    }

    // None, with `error` set, when the data is no readable WAV or OGG file.
    static std::unique_ptr<AudioClip> FromEncoded(std::vector<uint8_t> data, std::string name = {},
                                                  std::string* error = nullptr);
    // A clip made from samples (interleaved, -1..1).
    static std::unique_ptr<AudioClip> Create(std::string name, int samplesPerChannel, int channels,
                                             int frequency, std::vector<float> samples = {});

    int channels() const { return m_channels; }
    int frequency() const { return m_frequency; }
    int samples() const { return m_frames; }  // per channel
    float length() const { return m_frequency > 0 ? float(m_frames) / float(m_frequency) : 0.0f; }
    bool isDecoded() const { return m_decoded; }

    // The interleaved samples, decoded on first call (empty if decoding fails).
    const std::vector<float>& GetData();
    // Copies samples from frame `offsetSamples` on into `out`; false when not decodable.
    bool GetData(float* out, size_t count, int offsetSamples = 0);
    bool SetData(const float* data, size_t count, int offsetSamples = 0);
    // The decoded samples shared with the audio thread: they stay valid while held, even
    // after the clip is destroyed or changed (SetData copies when they are shared).
    std::shared_ptr<const std::vector<float>> SharedData();

private:
    AudioClip() = default;
    int m_channels = 0, m_frequency = 0, m_frames = 0;
    std::vector<uint8_t> m_encoded;
    std::shared_ptr<std::vector<float>> m_samples = std::make_shared<std::vector<float>>();
    bool m_decoded = false;
};

}  // namespace engine
