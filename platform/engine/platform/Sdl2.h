// SDL2, opened the first time a window or the sound card is wanted: the functions the window
// and the audio device use, as a table bound at run time (libSDL2-2.0.so.0).
#pragma once

#include <SDL2/SDL.h>

#include <string>

struct SDL_SysWMinfo;  // SDL_syswm.h (X11 headers kept apart)

namespace engine {

// clang-format off
#define VORNIX_SDL2_FUNCTIONS(X)                                                                  \
    X(SDL_GetError) X(SDL_WasInit) X(SDL_InitSubSystem) X(SDL_QuitSubSystem)                      \
    X(SDL_GetCurrentVideoDriver) X(SDL_GetDisplayUsableBounds) X(SDL_CreateWindow)                \
    X(SDL_DestroyWindow) X(SDL_GetWindowSize) X(SDL_PollEvent) X(SDL_GL_SetAttribute)             \
    X(SDL_GL_CreateContext) X(SDL_GL_DeleteContext) X(SDL_GL_MakeCurrent)                         \
    X(SDL_GL_SetSwapInterval) X(SDL_GL_SwapWindow) X(SDL_GL_GetDrawableSize)                      \
    X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) X(SDL_CloseAudioDevice)
// clang-format on

struct Sdl2 {
#define VORNIX_SDL2_MEMBER(f) decltype(&::f) f = nullptr;
    VORNIX_SDL2_FUNCTIONS(VORNIX_SDL2_MEMBER)
#undef VORNIX_SDL2_MEMBER
    SDL_bool(SDLCALL* SDL_GetWindowWMInfo)(SDL_Window* window, SDL_SysWMinfo* info) = nullptr;

    // The table, loaded on the first call; null, with `error` saying what is missing, when
    // the library or one of its functions is not available.
    static const Sdl2* Load(std::string* error = nullptr);
};

}  // namespace engine
