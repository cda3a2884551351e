// The native window id, apart from the rest: the X11 headers define macros (None, ...)
// that clash with engine names.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include "engine/platform/Sdl2.h"

namespace engine::window_detail {

unsigned long X11WindowId(const Sdl2& sdl, SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !sdl.SDL_GetWindowWMInfo(window, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return static_cast<unsigned long>(info.info.x11.window);
#endif
    return 0;
}

}  // namespace engine::window_detail
