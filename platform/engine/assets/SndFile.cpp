#include "engine/assets/SndFile.h"

#include <memory>

#include "engine/core/SharedLibrary.h"

namespace engine {

const SndFile* SndFile::Load(std::string* error) {
    struct Loaded {
        SndFile api;
        std::unique_ptr<SharedLibrary> lib;  // stays loaded
        bool ok = false;
        std::string error;
    };
    static const Loaded* loaded = [] {
        auto* l = new Loaded();
        l->lib = SharedLibrary::Open({"libsndfile.so.1"}, &l->error);
        const SharedLibrary* lib = l->lib.get();
        if (!lib) return l;
#define VORNIX_SNDFILE_BIND(f) \
    if (!lib->Bind(l->api.f, #f, &l->error)) return l;
        VORNIX_SNDFILE_FUNCTIONS(VORNIX_SNDFILE_BIND)
#undef VORNIX_SNDFILE_BIND
        l->ok = true;
        return l;
    }();
    if (!loaded->ok && error) *error = loaded->error;
    return loaded->ok ? &loaded->api : nullptr;
}

}  // namespace engine
