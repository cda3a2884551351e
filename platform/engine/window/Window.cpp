/*
 * Opens an SDL window with an OpenGL ES context, builds a render device that presents by swapping
 * that window, and turns SDL events into engine input. Opening goes from libraries to video,
 * window, context and device, and ends by registering a frame-loop hook; the destructor undoes the
 * window's part in a safe order. From then on the hook drains the SDL queue each frame. Mouse and
 * finger positions leave here in drawable pixels with y counted up from the bottom, so they depend
 * on the size and scale refreshed at each resize.
 */
#include "engine/window/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/core/PlayerLoop.h"
#include "engine/core/QuietStderr.h"
#include "engine/core/Time.h"
#include "engine/draw/Graphics.h"
#include "engine/input/InputEvents.h"
#include "engine/platform/Sdl2.h"
#include "engine/render/RenderModule.h"

namespace engine {

namespace window_detail {
unsigned long X11WindowId(const Sdl2& sdl, SDL_Window* window);  // WindowNative.cpp (X11 headers kept apart)
}

namespace {

constexpr int kDesignWidth = 720, kDesignHeight = 1280;

KeyCode MapKey(SDL_Keycode k) {
    // SDL's codes for these keys are their ASCII values (SDLK_a is 97), so a plain cast is enough
    // as long as KeyCode uses the same numbers.
    if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9) || k == SDLK_SPACE || k == SDLK_RETURN ||
        k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_TAB || k == SDLK_DELETE)
        return KeyCode(int(k));
    // Both enums must number F1 to F12 without gaps: F3 is SDLK_F1 + 2 and becomes KeyCode::F1 +
    // 2.
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + int(k - SDLK_F1));
    switch (k) {
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        default:
            return KeyCode::None;
    }
}

// SDL counts left, middle, right as 1, 2, 3, while the engine wants right as 1 and middle as 2, so
// subtracting one would swap them. Buttons with no match give -1, which PumpEvents drops.
int MapButton(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            return -1;
    }
}

}  // namespace

struct Window::Impl {
    const Sdl2* sdl = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<gfx::RenderDevice> device;
    // 0 means no hook is registered, as after an Open that failed halfway.
    int hook = 0;
    int width = 0, height = 0;
    bool leftFinger = false;              // touch family: the left button is finger 0, down
    // An entry lasts until its finger lifts, so the engine ids stay small and are reused.
    std::map<SDL_FingerID, int> fingers;  // SDL finger -> engine finger id

    float scaleX = 1, scaleY = 1;  // drawable pixels per window coordinate (high-DPI displays)
    // SDL measures y down from the top, the engine up from the bottom. With a height of 2560 and a
    // scale of 2, y = 100 becomes 2560 - 200 = 2360.
    Vector2 ToScreen(float x, float y) const { return {x * scaleX, float(height) - y * scaleY}; }
    // Gives a known finger its id, or a new one the lowest free number from 1. With 1 and 3 held,
    // 1 is found used, 2 is not, and the break leaves the loop before ++n can step past it.
    int FingerFor(SDL_FingerID id) {
        auto it = fingers.find(id);
        if (it != fingers.end()) return it->second;
        int n = 1;  // 0 is the mouse's finger in the touch family
        for (bool used = true; used; ++n) {
            used = false;
            for (auto& [k, v] : fingers) used |= v == n;
            if (!used) break;
        }
        fingers[id] = n;
        return n;
    }
    // Needs both the window and the device, so Open calls it only once the device exists. Sizes
    // are kept at 1 or more; a 1440 pixel wide drawable in a 720 wide window gives scaleX = 2.
    void Resized() {
        int w = 0, h = 0;
        sdl->SDL_GL_GetDrawableSize(window, &w, &h);
        width = std::max(w, 1), height = std::max(h, 1);
        int ww = 0, wh = 0;
        sdl->SDL_GetWindowSize(window, &ww, &wh);
        scaleX = ww > 0 ? float(width) / float(ww) : 1;
        scaleY = wh > 0 ? float(height) / float(wh) : 1;
        Screen::SetResolution(width, height);
        device->SetScreenSize(width, height);
    }
};

// Shrinks the design size to at most 90% of the usable area in both directions, keeping its shape
// and never enlarging it. For 1920 x 1280 the factors are 2.4 and 0.9, so the result is 648 x
// 1152. Before video is initialised, or when the query fails, the design size stands in for the
// desktop, which also gives 0.9.
Vector2Int Window::DefaultSize() {
    SDL_Rect usable{0, 0, kDesignWidth, kDesignHeight};
    const Sdl2* sdl = Sdl2::Load();
    if (sdl && sdl->SDL_WasInit(SDL_INIT_VIDEO) && sdl->SDL_GetDisplayUsableBounds(0, &usable) != 0)
        usable = {0, 0, kDesignWidth, kDesignHeight};
    float s = std::min({1.0f, 0.9f * float(usable.w) / kDesignWidth, 0.9f * float(usable.h) / kDesignHeight});
    return {std::max(1, int(float(kDesignWidth) * s)), std::max(1, int(float(kDesignHeight) * s))};
}

std::unique_ptr<Window> Window::Open(const Options& o, std::string* error) {
    const Sdl2* sdl = nullptr;
    // Reads SDL's last error through sdl, so it may be used only after the library has loaded.
    auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
        if (error) *error = what + ": " + sdl->SDL_GetError();
        return nullptr;
    };
    // Without a display SDL would fall back to a driver that shows nothing (offscreen, dummy):
    // that is no window, unless such a driver is asked for by name (SDL_VIDEODRIVER).
    auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
    const bool named = set("SDL_VIDEODRIVER");
    if (!named && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        if (error) *error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
    // The window's libraries, opened now: SDL2, and the render module with GLES and EGL.
    std::string missing;
    sdl = Sdl2::Load(&missing);
    // A failed SDL load leaves render null as well, so the one check below covers both libraries.
    const gfx::RenderModule* render = sdl ? gfx::LoadRenderModule(&missing) : nullptr;
    if (!render) {
        if (error) *error = missing;
        return nullptr;
    }
    int init;
    {
        QuietStderr quiet;
        init = sdl->SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (init != 0) return fail("no display (SDL video)");
    if (const char* driver = sdl->SDL_GetCurrentVideoDriver();
        !named && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        // Undoes the initialisation that has just succeeded, since this path keeps no window.
        sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (error)
            *error =
                std::string("no display: SDL found none and would fall back to its ") + driver + " driver";
        return nullptr;
    }
    // From here on an early return destroys w, and the destructor copes with a missing window,
    // context, device or hook.
    std::unique_ptr<Window> w(new Window());
    w->m = std::make_unique<Impl>();
    Impl& m = *w->m;
    m.sdl = sdl;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    sdl->SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    sdl->SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    sdl->SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    sdl->SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    sdl->SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    sdl->SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Both dimensions must be positive, otherwise the pair is ignored. Video is up by now, so
    // DefaultSize can measure the real desktop.
    Vector2Int size = o.width > 0 && o.height > 0 ? Vector2Int(o.width, o.height) : DefaultSize();
    m.window =
        sdl->SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m.window) return fail("cannot create the window");
    m.context = sdl->SDL_GL_CreateContext(m.window);
    if (!m.context) return fail("no OpenGL ES 3.0 context");
    sdl->SDL_GL_MakeCurrent(m.window, m.context);
    // Applies to the current context, hence after SDL_GL_MakeCurrent.
    sdl->SDL_GL_SetSwapInterval(0);  // the frame loop paces itself
    SDL_Window* sw = m.window;
    // The callback keeps the raw window pointer, so the device must not present after the window
    // is destroyed.
    m.device = render->CreateDevice(false, [sdl, sw] { sdl->SDL_GL_SwapWindow(sw); });
    m.Resized();
    Input::SetMouseDevicePresent(true);
    Graphics::AttachWindowDevice(m.device.get());
    // Before input sampling (order -1000), after replays (-2000).
    m.hook = PlayerLoop::AddHook(LoopPhase::Input, -1500, [w = w.get()] { w->PumpEvents(); });
    return w;
}

Window::~Window() {
    if (!m) return;
    // The hook holds a raw pointer to this window and must be gone before anything it uses is
    // freed.
    if (m->hook) PlayerLoop::RemoveHook(m->hook);
    // Graphics lets go of the device before it is deleted, and the device goes while its context
    // and window still exist.
    Graphics::AttachWindowDevice(nullptr);
    m->device.reset();
    if (m->context) m->sdl->SDL_GL_DeleteContext(m->context);
    if (m->window) m->sdl->SDL_DestroyWindow(m->window);
    // SDL's video stays initialised: quitting it unloads the GL driver, whose leftovers
    // would then read as leaks (the process ends soon after the window anyway).
}

Vector2Int Window::size() const {
    return {m->width, m->height};
}

unsigned long Window::nativeId() const {
    return window_detail::X11WindowId(*m->sdl, m->window);
}

// Handles everything queued, not just one event, so input does not lag behind by frames. The
// pointer family is read once and holds for the whole call.
void Window::PumpEvents() {
    Impl& s = *m;
    bool touchFamily = Application::pointerFamily() == PointerFamily::Touch;
    SDL_Event e;
    while (s.sdl->SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                Application::Quit(0);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) s.Resized();
                // What the window showed may be gone: the next frame is drawn even if unchanged.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED)
                    Graphics::Invalidate();
                break;
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // SDL's copy of a touch
                Vector2 p = s.ToScreen(float(e.motion.x), float(e.motion.y));
                InputInjector::MouseMove(p.x, p.y);
                // Finger 0 moves only while the left button holds it down; plain hovering stays a
                // mouse move.
                if (s.leftFinger) InputInjector::TouchMove(0, p.x, p.y);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                int b = MapButton(e.button.button);
                if (b < 0) break;
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                Vector2 p = s.ToScreen(float(e.button.x), float(e.button.y));
                // The position goes first, so that the press or release happens where the pointer
                // is now.
                InputInjector::MouseMove(p.x, p.y);
                // leftFinger keeps the touch paired: a second press does not begin finger 0 again,
                // and a release without a press does not end it.
                if (touchFamily && b == 0) {
                    if (down && !s.leftFinger) InputInjector::TouchBegin(0, p.x, p.y);
                    if (!down && s.leftFinger) InputInjector::TouchEnd(0, p.x, p.y);
                    s.leftFinger = down;
                } else {
                    down ? InputInjector::MouseDown(b) : InputInjector::MouseUp(b);
                }
                break;
            }
            case SDL_MOUSEWHEEL:
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                InputInjector::Scroll(e.wheel.preciseX, e.wheel.preciseY);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int f = s.FingerFor(e.tfinger.fingerId);
                // SDL gives finger positions as fractions of the window, so they scale by the
                // drawable size instead of going through ToScreen. At a height of 1280, y = 0.25
                // becomes 1280 - 320 = 960.
                Vector2 p(e.tfinger.x * float(s.width), float(s.height) - e.tfinger.y * float(s.height));
                if (e.type == SDL_FINGERDOWN)
                    InputInjector::TouchBegin(f, p.x, p.y);
                else if (e.type == SDL_FINGERMOTION)
                    InputInjector::TouchMove(f, p.x, p.y);
                else {
                    InputInjector::TouchEnd(f, p.x, p.y);
                    // Frees the number for the next finger, after TouchEnd has used it.
                    s.fingers.erase(e.tfinger.fingerId);
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is dropped, so a held key gives one KeyDown; repeated characters
                // still arrive as SDL_TEXTINPUT.
                if (e.key.repeat) break;
                KeyCode k = MapKey(e.key.keysym.sym);
                if (k == KeyCode::None) break;
                e.type == SDL_KEYDOWN ? InputInjector::KeyDown(k) : InputInjector::KeyUp(k);
                break;
            }
            case SDL_TEXTINPUT:
                InputInjector::Text(e.text.text);
                break;
            default:
                break;
        }
    }
}

}  // namespace engine
