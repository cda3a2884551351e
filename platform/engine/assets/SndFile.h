// libsndfile, opened the first time an audio clip is decoded or a WAV file written: the
// functions used, as a table bound at run time (libsndfile.so.1).
#pragma once

#include <sndfile.h>

#include <string>

namespace engine {

// clang-format off
#define VORNIX_SNDFILE_FUNCTIONS(X)                                                               \
    X(sf_open) X(sf_open_virtual) X(sf_close) X(sf_strerror) X(sf_command) X(sf_readf_float)      \
    X(sf_writef_float)
// clang-format on

struct SndFile {
#define VORNIX_SNDFILE_MEMBER(f) decltype(&::f) f = nullptr;
    VORNIX_SNDFILE_FUNCTIONS(VORNIX_SNDFILE_MEMBER)
#undef VORNIX_SNDFILE_MEMBER

    // The table, loaded on the first call; null, with `error` saying what is missing, when
    // the library or one of its functions is not available.
    static const SndFile* Load(std::string* error = nullptr);
};

}  // namespace engine
