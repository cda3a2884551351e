// The desktop window: SDL2 with an OpenGL ES 3.0 context. While open, its events feed the
// input layer at the start of every frame (mouse, touch, wheel, keys, text; with the touch
// pointer family the left mouse button acts as finger 0), the engine's Screen follows its
// size, its device draws every frame (Graphics), and closing it, SIGINT or SIGTERM ask the
// application to quit through the normal path.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class Window {
public:
    struct Options {
        int width = 0, height = 0;  // 0: DefaultSize()
        std::string title = "Vornix";
    };
    // Null, with `error` set, when there is no display or no GLES 3.0 context.
    static std::unique_ptr<Window> Open(const Options& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The 720 x 1280 design resolution scaled to fit the desktop's usable area.
    static Vector2Int DefaultSize();
    // Applies the pending window events (also done by the frame loop's input phase).
    void PumpEvents();
    Vector2Int size() const;
    // The X11 window id (0 elsewhere), for tools that inject events.
    unsigned long nativeId() const;

private:
    Window() = default;
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace engine
