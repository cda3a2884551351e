#include "engine/platform/Sdl2.h"

#include "engine/core/SharedLibrary.h"

namespace engine {

const Sdl2* Sdl2::Load(std::string* error) {
    struct Loaded {
        Sdl2 api;
        std::unique_ptr<SharedLibrary> lib;  // stays loaded
        bool ok = false;
        std::string error;
    };
    static const Loaded* loaded = [] {
        auto* l = new Loaded();
        l->lib = SharedLibrary::Open({"libSDL2-2.0.so.0"}, &l->error);
        const SharedLibrary* lib = l->lib.get();
        if (!lib) return l;
#define VORNIX_SDL2_BIND(f) \
    if (!lib->Bind(l->api.f, #f, &l->error)) return l;
        VORNIX_SDL2_FUNCTIONS(VORNIX_SDL2_BIND)
#undef VORNIX_SDL2_BIND
        if (!lib->Bind(l->api.SDL_GetWindowWMInfo, "SDL_GetWindowWMInfo", &l->error)) return l;
        l->ok = true;
        return l;
    }();
    if (!loaded->ok && error) *error = loaded->error;
    return loaded->ok ? &loaded->api : nullptr;
}

}  // namespace engine
