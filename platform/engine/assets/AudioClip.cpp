#include "engine/assets/AudioClip.h"

#include <algorithm>
#include <cstring>

#include "engine/assets/SndFile.h"
#include "engine/core/Debug.h"

namespace engine {

namespace {

struct MemFile {
    const std::vector<uint8_t>* data;
    sf_count_t pos = 0;
};

sf_count_t VLen(void* u) {
    return sf_count_t(static_cast<MemFile*>(u)->data->size());
}
sf_count_t VSeek(sf_count_t off, int whence, void* u) {
    auto* m = static_cast<MemFile*>(u);
    sf_count_t size = sf_count_t(m->data->size());
    sf_count_t p = whence == SEEK_SET ? off : whence == SEEK_CUR ? m->pos + off : size + off;
    if (p < 0 || p > size) return -1;
    return m->pos = p;
}
sf_count_t VRead(void* ptr, sf_count_t count, void* u) {
    auto* m = static_cast<MemFile*>(u);
    sf_count_t n = std::max<sf_count_t>(0, std::min(count, sf_count_t(m->data->size()) - m->pos));
    if (n > 0) std::memcpy(ptr, m->data->data() + m->pos, size_t(n));
    m->pos += n;
    return n;
}
sf_count_t VWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t VTell(void* u) {
    return static_cast<MemFile*>(u)->pos;
}

SF_VIRTUAL_IO g_io = {VLen, VSeek, VRead, VWrite, VTell};

}  // namespace

std::unique_ptr<AudioClip> AudioClip::FromEncoded(std::vector<uint8_t> data, std::string name,
                                                  std::string* error) {
    std::unique_ptr<AudioClip> c(new AudioClip());
    c->m_encoded = std::move(data);
    MemFile mf{&c->m_encoded};
    std::string missing;
    const SndFile* sf = SndFile::Load(&missing);
    if (!sf) {
        if (error) *error = missing;
        return nullptr;
    }
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* f = sf->sf_open_virtual(&g_io, SFM_READ, &info, &mf);
    if (!f) {
        if (error) *error = sf->sf_strerror(nullptr);
        return nullptr;
    }
    sf->sf_close(f);
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0 || info.frames > INT32_MAX) {
        if (error) *error = "unsupported sound format";
        return nullptr;
    }
    c->m_channels = info.channels;
    c->m_frequency = info.samplerate;
    c->m_frames = int(info.frames);
    c->SetName(std::move(name));
    return c;
}

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, int samplesPerChannel, int channels,
                                             int frequency, std::vector<float> samples) {
    std::unique_ptr<AudioClip> c(new AudioClip());
    c->SetName(std::move(name));
    c->m_channels = std::max(channels, 1);
    c->m_frequency = std::max(frequency, 1);
    c->m_frames = std::max(samplesPerChannel, 0);
    samples.resize(size_t(c->m_frames) * size_t(c->m_channels), 0.0f);
    *c->m_samples = std::move(samples);
    c->m_decoded = true;
    return c;
}

const std::vector<float>& AudioClip::GetData() {
    if (m_decoded) return *m_samples;
    m_decoded = true;
    MemFile mf{&m_encoded};
    std::string missing;
    const SndFile* sf = SndFile::Load(&missing);
    if (!sf) {
        Debug::LogError("AudioClip " + name() + ": cannot decode (" + missing + ")");
        return *m_samples;
    }
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* f = sf->sf_open_virtual(&g_io, SFM_READ, &info, &mf);
    if (!f) {
        Debug::LogError("AudioClip " + name() + ": cannot decode (" + sf->sf_strerror(nullptr) + ")");
        return *m_samples;
    }
    std::vector<float> s(size_t(m_frames) * size_t(m_channels));
    sf_count_t got = sf->sf_readf_float(f, s.data(), m_frames);
    sf->sf_close(f);
    s.resize(size_t(std::max<sf_count_t>(got, 0)) * size_t(m_channels));
    m_frames = int(s.size() / size_t(m_channels));
    if (s.empty()) Debug::LogError("AudioClip " + name() + ": cannot decode (no samples)");
    *m_samples = std::move(s);
    m_encoded.clear();
    m_encoded.shrink_to_fit();
    return *m_samples;
}

bool AudioClip::GetData(float* out, size_t count, int offsetSamples) {
    const auto& s = GetData();
    size_t start = size_t(std::max(offsetSamples, 0)) * size_t(m_channels);
    if (s.empty() || start > s.size()) return false;
    size_t n = std::min(count, s.size() - start);
    std::copy_n(s.begin() + std::ptrdiff_t(start), n, out);
    std::fill(out + n, out + count, 0.0f);
    return true;
}

bool AudioClip::SetData(const float* data, size_t count, int offsetSamples) {
    GetData();
    size_t start = size_t(std::max(offsetSamples, 0)) * size_t(m_channels);
    if (start > m_samples->size()) return false;
    // The audio thread may be reading the current samples: write into a copy.
    if (m_samples.use_count() > 1) m_samples = std::make_shared<std::vector<float>>(*m_samples);
    size_t n = std::min(count, m_samples->size() - start);
    std::copy_n(data, n, m_samples->begin() + std::ptrdiff_t(start));
    return true;
}

std::shared_ptr<const std::vector<float>> AudioClip::SharedData() {
    GetData();
    return m_samples;
}

}  // namespace engine
