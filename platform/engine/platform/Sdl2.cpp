/*
 * Binds the listed SDL2 functions by name into a table kept in a function-local static; the first
 * bind that fails ends the binding with false.
 */
#include "engine/platform/Sdl2.h"

#include "engine/core/FunctionTable.h"

namespace engine {

const Sdl2* Sdl2::Load(std::string* error) {
    static const auto* table = FunctionTable<Sdl2>::Load(
        "libSDL2-2.0.so.0", [](const SharedLibrary& lib, Sdl2& api, std::string* e) {
#define VORNIX_SDL2_BIND(f) \
    if (!lib.Bind(api.f, #f, e)) return false;
            VORNIX_SDL2_FUNCTIONS(VORNIX_SDL2_BIND)
#undef VORNIX_SDL2_BIND
            return lib.Bind(api.SDL_GetWindowWMInfo, "SDL_GetWindowWMInfo", e);
        });
    return table->Get(error);
}

}  // namespace engine
