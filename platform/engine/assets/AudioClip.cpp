/*
 * Turns encoded sound data into clips whose layout is known at once and whose samples are decoded
 * on demand. FromEncoded keeps the bytes and reads WAV and Ogg Vorbis headers directly, turning to
 * libsndfile for what those readers refuse. GetData decodes once through the memory callbacks and
 * then drops the encoded bytes; SetData and SharedData call it first. Samples sit behind a
 * shared_ptr, so a buffer handed out by SharedData survives when SetData moves the clip to a copy.
 */
#include "engine/assets/AudioClip.h"

#include <algorithm>
#include <cstring>

#include "engine/assets/SndFile.h"
#include "engine/core/Debug.h"

namespace engine {

namespace {

// The read state behind one libsndfile handle. It borrows the vector, so both must outlive the
// handle; the callers keep it as a local and close the handle before returning.
struct MemFile {
    const std::vector<uint8_t>* data;
    sf_count_t pos = 0;
};

sf_count_t VLen(void* u) {
    return sf_count_t(static_cast<MemFile*>(u)->data->size());
}
// Returns the new position. The end itself is a valid place; anything outside gives -1 and leaves
// the position alone. With 100 bytes, an offset of -10 from the end lands on 90.
sf_count_t VSeek(sf_count_t off, int whence, void* u) {
    auto* m = static_cast<MemFile*>(u);
    sf_count_t size = sf_count_t(m->data->size());
    sf_count_t p = whence == SEEK_SET ? off : whence == SEEK_CUR ? m->pos + off : size + off;
    if (p < 0 || p > size) return -1;
    return m->pos = p;
}
// Cuts the request to what is left: at position 90 of 100, asking for 20 bytes yields 10, and the
// next call yields 0, which signals the end.
sf_count_t VRead(void* ptr, sf_count_t count, void* u) {
    auto* m = static_cast<MemFile*>(u);
    sf_count_t n = std::max<sf_count_t>(0, std::min(count, sf_count_t(m->data->size()) - m->pos));
    if (n > 0) std::memcpy(ptr, m->data->data() + m->pos, size_t(n));
    m->pos += n;
    return n;
}
// Fills the write slot of the callback table; handles are opened with SFM_READ.
sf_count_t VWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t VTell(void* u) {
    return static_cast<MemFile*>(u)->pos;
}

// The entries must follow the field order of SF_VIRTUAL_IO: length, seek, read, write, tell.
SF_VIRTUAL_IO g_io = {VLen, VSeek, VRead, VWrite, VTell};

// Built byte by byte, so neither the host's byte order nor alignment matters: 44 AC 00 00 gives
// 44100.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

struct Header {
    int channels = 0, rate = 0;
    int64_t frames = 0;
};

// A PCM or float WAV file: "fmt " gives the layout, "data" the length (cut to the bytes the
// file holds).
bool WavHeader(const std::vector<uint8_t>& d, Header& h) {
    // The length stored in the RIFF header is not consulted; bounds come from the bytes actually
    // present.
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0)
        return false;
    int blockAlign = 0;
    for (size_t at = 12; at + 8 <= d.size();) {
        const uint8_t* c = d.data() + at;
        // 64-bit, so that adding a chunk size close to 4 GB cannot wrap around and pass the bounds
        // check.
        const uint64_t size = Le32(c + 4), body = at + 8;
        if (std::memcmp(c, "fmt ", 4) == 0) {
            if (size < 16 || body + size > d.size()) return false;
            int format = Le16(c + 8);
            const int bits = Le16(c + 22);
            if (format == 0xFFFE && size >= 40) format = Le16(c + 32);  // extensible: the sub-format
            const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool flt = format == 3 && (bits == 32 || bits == 64);
            h.channels = Le16(c + 10);
            h.rate = int(std::min<uint32_t>(Le32(c + 12), INT32_MAX));
            blockAlign = Le16(c + 20);
            // The frame size must agree with the layout: 2 channels of 16 bits need 4 bytes. A
            // mismatch returns false, which leaves the file to libsndfile.
            if (!(pcm || flt) || h.channels <= 0 || h.rate <= 0 || blockAlign != h.channels * bits / 8)
                return false;
        } else if (std::memcmp(c, "data", 4) == 0) {
            // The frame size comes from "fmt ", so a "data" chunk ahead of it cannot be measured.
            if (blockAlign <= 0) return false;
            // A chunk claiming 1000 bytes with only 802 present, at 4 bytes a frame, gives 200
            // frames; the partial frame is dropped.
            h.frames = int64_t(std::min<uint64_t>(size, d.size() - body) / uint64_t(blockAlign));
            return true;
        }
        // Chunks are padded to even length, so a 5-byte body is followed by one extra byte.
        at = body + size + (size & 1);
    }
    return false;
}

// An Ogg Vorbis stream starting at sample 0: the first page's identification header gives the
// layout, the granule position of the last page that ends a packet the length.
bool VorbisHeader(const std::vector<uint8_t>& d, Header& h) {
    // A page header at `at` whose segments lie inside the data.
    auto page = [&](size_t at) {
        // Byte 26 counts the segments, and their lengths follow the 27 fixed bytes. Two segments
        // of 255 and 40 make a page of 27 + 2 + 295 = 324 bytes.
        if (at + 27 > d.size() || std::memcmp(&d[at], "OggS", 4) != 0 || d[at + 4] != 0) return false;
        size_t end = at + 27 + d[at + 26];
        if (end > d.size()) return false;
        for (size_t i = at + 27; i < at + 27 + d[at + 26]; ++i) end += d[i];
        return end <= d.size();
    };
    if (!page(0)) return false;
    const size_t first = 27 + d[26];
    // Demands the Vorbis identification packet, version 0, on a page flagged as the start of a
    // stream with granule position 0. Only then does the last granule position equal the length.
    if (first + 30 > d.size() || d[first] != 1 || std::memcmp(&d[first + 1], "vorbis", 6) != 0 ||
        Le32(&d[first + 7]) != 0 || (d[5] & 2) == 0 || std::memcmp(&d[6], "\0\0\0\0\0\0\0\0", 8) != 0)
        return false;
    h.channels = d[first + 11];
    h.rate = int(std::min<uint32_t>(Le32(&d[first + 12]), INT32_MAX));
    if (h.channels <= 0 || h.rate <= 0) return false;
    // Pages of other streams in the same file carry another serial number and must not set the
    // length.
    const uint32_t serial = Le32(&d[14]);
    // Searches backwards from the last place a page header could fit. Page 0 is left out, so a
    // file with nothing but its first page has no length here.
    for (size_t at = d.size() >= 27 ? d.size() - 27 : 0; at > 0; --at) {
        if (!page(at) || Le32(&d[at + 14]) != serial) continue;
        const int64_t granule = int64_t(uint64_t(Le32(&d[at + 6])) | uint64_t(Le32(&d[at + 10])) << 32);
        if (granule < 0) continue;  // no packet ends on this page
        h.frames = granule;
        return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<AudioClip> AudioClip::FromEncoded(std::vector<uint8_t> data, std::string name,
                                                  std::string* error) {
    std::unique_ptr<AudioClip> c(new AudioClip());
    c->m_encoded = std::move(data);
    c->SetName(std::move(name));
    // The common formats are read here, so a clip that is never decoded never loads libsndfile.
    if (Header h; (WavHeader(c->m_encoded, h) || VorbisHeader(c->m_encoded, h)) && h.frames <= INT32_MAX) {
        c->m_channels = h.channels;
        c->m_frequency = h.rate;
        c->m_frames = int(h.frames);
        return c;
    }
    // Opens the data only to fill SF_INFO and closes it again, so no samples are decoded yet. It
    // must point at the clip's own bytes, as `data` has been moved from.
    MemFile mf{&c->m_encoded};
    std::string missing;
    const SndFile* sf = SndFile::Load(&missing);
    if (!sf) {
        if (error) *error = missing;
        return nullptr;
    }
    SF_INFO info;
    // libsndfile expects the format field to be zero when a file is opened for reading.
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
    return c;
}

// Clamps the layout to usable values, then cuts the samples or pads them with silence to fit: 100
// frames of 2 channels always hold 200 floats. Marking the clip decoded keeps GetData from trying
// to open the empty encoded data.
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
    // Set before the attempt, so a clip that cannot be decoded logs its error once and then keeps
    // returning the empty samples.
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
    // Fewer frames may decode than the header promised. The buffer is cut to what arrived and
    // m_frames follows it, so samples() and length() can shrink after the first decode.
    s.resize(size_t(std::max<sf_count_t>(got, 0)) * size_t(m_channels));
    m_frames = int(s.size() / size_t(m_channels));
    if (s.empty()) Debug::LogError("AudioClip " + name() + ": cannot decode (no samples)");
    *m_samples = std::move(s);
    m_encoded.clear();
    m_encoded.shrink_to_fit();
    return *m_samples;
}

// `offsetSamples` counts frames but `count` counts floats: offset 10 in a stereo clip starts at
// float 20. What lies past the end is filled with silence and still returns true.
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
    // Decoding must come first, or a later GetData would replace the written samples. Data running
    // past the end is dropped; the clip does not grow.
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
    // GetData fills the buffer in place, so decoding has to be finished before the pointer is
    // handed out.
    GetData();
    return m_samples;
}

}  // namespace engine
