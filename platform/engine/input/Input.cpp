/*
 * Turns a queue of injected events into per-frame input state that callers poll. InputInjector
 * appends events, and Sample, run in the loop's Input phase, first ends the previous frame's
 * changes and then applies events in order. It stops at the first event that would hide a change
 * already made in this frame; that event and those behind it wait, so a press and release queued
 * together show up in successive frames. The state lives in one shared object, and EnsureHooked
 * registers the sampling on demand.
 */
#include "engine/input/Input.h"

#include <array>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/input/InputEvents.h"

namespace engine {
namespace {

// Lets Apply decide whether a further event for the same finger still fits into this frame. The
// list is emptied at the start of each Sample.
struct FingerFrame {
    int finger;
    bool stateChanged;  // began, ended, cancelled or stayed this frame
    bool moved;         // moved this frame
};

struct State {
    std::deque<InputEvent> queue;

    Vector2 mousePos{0, 0};
    // mousePos as it was before this frame's events; the mouse axes are the difference between the
    // two.
    Vector2 mouseFrameStart{0, 0};
    Vector2 scroll{0, 0};
    // `held` lasts across frames, while the other three describe this frame only and are cleared
    // by Sample.
    std::array<bool, Input::kMouseButtons> held{}, down{}, up{}, buttonChanged{};
    bool anyButtonChanged = false;
    bool mouseSeen = false;    // a mouse event arrived since the last reset
    bool mouseDevice = false;  // a window with a mouse is attached (kept over resets)

    std::vector<Touch> touches;
    std::vector<FingerFrame> fingers;  // fingers touched by this frame's events
    // Keeps its value after the finger is lifted.
    Vector2 lastTouch{0, 0};

    std::array<bool, Input::kMaxKey> keyHeld{}, keyDown{}, keyUp{}, keyChanged{};
    std::string inputString;  // typed this frame

    DeviceOrientation orientation = DeviceOrientation::Unknown;
    // std::less<> allows a lookup by string_view without building a string.
    std::map<std::string, float, std::less<>> sensitivity;
    std::set<std::string, std::less<>> warnedAxes;

    bool hooked = false;
};

State& InputState() {
    static State* s = new State();
    return *s;
}

// Axes without an entry here are scaled by 1 in GetAxis.
void DefaultSensitivities(State& s) {
    s.sensitivity.clear();
    s.sensitivity["Mouse X"] = 0.1f;
    s.sensitivity["Mouse Y"] = 0.1f;
    s.sensitivity["Mouse ScrollWheel"] = 0.1f;
}

Touch* FindTouch(State& s, int finger) {
    for (Touch& t : s.touches)
        if (t.fingerId == finger) return &t;
    return nullptr;
}

// Adds a record with both flags clear if there is none. The reference holds only until the next
// record is added.
FingerFrame& FingerOf(State& s, int finger) {
    for (FingerFrame& f : s.fingers)
        if (f.finger == finger) return f;
    s.fingers.push_back({finger, false, false});
    return s.fingers.back();
}

// Looks without adding, so that an event which has to wait or is ignored leaves no record behind.
const FingerFrame* PeekFinger(const State& s, int finger) {
    for (const FingerFrame& f : s.fingers)
        if (f.finger == finger) return &f;
    return nullptr;
}

void Ignored(const char* what, int code, const char* why) {
    Debug::LogWarning(std::string("Input: ") + what + " " + std::to_string(code) + " " + why + "; ignored");
}

bool ValidKey(int k) {
    return k > 0 && k < Input::kMaxKey;
}
bool ValidButton(int b) {
    return b >= 0 && b < Input::kMouseButtons;
}

// Applies one event. Returns false when the event must wait for the next frame.
bool Apply(State& s, const InputEvent& e) {
    using T = InputEvent::Type;
    // A false return leaves the event queued and it is applied again from the start, so each case
    // decides whether to wait before it changes anything that would count twice. Invalid events
    // return true: they are dropped, as otherwise they would block the queue for good.
    switch (e.type) {
        case T::MouseMove:
            // A move behind a click waits, so that the frame reporting the click still has the
            // position where it happened. Moves ahead of the click are applied in the same frame.
            if (s.anyButtonChanged) return false;
            s.mousePos = e.position;
            s.mouseSeen = true;
            return true;
        case T::MouseDown:
        case T::MouseUp: {
            bool isDown = e.type == T::MouseDown;
            s.mouseSeen = true;
            if (!ValidButton(e.code)) {
                Ignored(isDown ? "MouseDown of button" : "MouseUp of button", e.code, "out of range");
                return true;
            }
            // One change per button and frame: with down and up queued together, the down shows in
            // this frame and the up in the next. Different buttons can change in the same frame.
            if (s.buttonChanged[e.code]) return false;
            if (s.held[e.code] == isDown) {
                Ignored(isDown ? "MouseDown of button" : "MouseUp of button", e.code,
                        isDown ? "that is already down" : "that is not down");
                return true;
            }
            s.held[e.code] = isDown;
            (isDown ? s.down : s.up)[e.code] = true;
            s.buttonChanged[e.code] = true;
            s.anyButtonChanged = true;
            return true;
        }
        case T::Text:
            s.inputString += e.text;
            return true;
        case T::Scroll:
            // For scroll events `position` carries the amount, and several events in one frame add
            // up.
            s.scroll += e.position;
            s.mouseSeen = true;
            return true;
        case T::KeyDown:
        case T::KeyUp: {
            bool isDown = e.type == T::KeyDown;
            if (!ValidKey(e.code)) {
                Ignored("key", e.code, "out of range");
                return true;
            }
            // Tested before the repeat check, so a repeat in the same frame as the press waits one
            // frame and is then dropped.
            if (s.keyChanged[e.code]) return false;
            if (s.keyHeld[e.code] == isDown) return true;  // repeated key events change nothing
            s.keyHeld[e.code] = isDown;
            (isDown ? s.keyDown : s.keyUp)[e.code] = true;
            s.keyChanged[e.code] = true;
            return true;
        }
        case T::TouchBegin: {
            if (e.code < 0) {
                Ignored("TouchBegin of finger", e.code, "(negative finger id)");
                return true;
            }
            if (Touch* t = FindTouch(s, e.code)) {
                // A lifted finger stays listed until the next Sample, so a new touch with the same
                // id waits for the old one to go.
                if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return false;
                Ignored("TouchBegin of finger", e.code, "that is already down");
                return true;
            }
            Touch t;
            t.fingerId = e.code;
            // rawPosition keeps the starting point; later moves change only `position`.
            t.position = t.rawPosition = e.position;
            t.phase = TouchPhase::Began;
            t.deltaTime = Time::unscaledDeltaTime();
            s.touches.push_back(t);
            s.lastTouch = e.position;
            FingerOf(s, e.code).stateChanged = true;
            return true;
        }
        case T::TouchMove: {
            Touch* t = FindTouch(s, e.code);
            const FingerFrame* f = PeekFinger(s, e.code);
            // A move waits while the finger's begin is still this frame's news; otherwise the
            // phase Began would be overwritten before anyone could see it.
            if (t && f && f->stateChanged) return false;
            if (!t) {
                Ignored("TouchMove of finger", e.code, "that is not down");
                return true;
            }
            if (e.position != t->position) {
                // Several moves in one frame add up: x going 10, 14, 20 gives a delta of 10, with
                // only the last position kept.
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                t->phase = TouchPhase::Moved;
            }
            s.lastTouch = t->position;
            // Set even when the position did not change, so an end queued behind any move still
            // waits a frame.
            FingerOf(s, e.code).moved = true;
            return true;
        }
        case T::TouchStay:
        case T::TouchEnd:
        case T::TouchCancel: {
            const char* what = e.type == T::TouchStay  ? "TouchStay of finger"
                               : e.type == T::TouchEnd ? "TouchEnd of finger"
                                                       : "TouchCancel of finger";
            Touch* t = FindTouch(s, e.code);
            const FingerFrame* f = PeekFinger(s, e.code);
            // Waits after a move too, so that the Moved phase is visible for a frame before the
            // touch ends.
            if (t && f && (f->stateChanged || f->moved)) return false;
            if (!t) {
                Ignored(what, e.code, "that is not down");
                return true;
            }
            if (e.type == T::TouchStay) {
                t->phase = TouchPhase::Stationary;
            } else {
                // The last stretch of movement goes into the delta, but the phase reports the end
                // and not the move. An end without a position, like a cancel, leaves the finger
                // where it was.
                if (e.type == T::TouchEnd && e.hasPosition && e.position != t->position) {
                    t->deltaPosition += e.position - t->position;
                    t->position = e.position;
                }
                t->phase = e.type == T::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
                s.lastTouch = t->position;
            }
            FingerOf(s, e.code).stateChanged = true;
            return true;
        }
        case T::Orientation:
            s.orientation = DeviceOrientation(e.code);
            return true;
    }
    return true;
}

}  // namespace

void Input::EnsureHooked() {
    State& s = InputState();
    if (s.hooked) return;
    s.hooked = true;
    // Set before any caller can store its own value, since SetAxisSensitivity comes through here
    // first.
    DefaultSensitivities(s);
    PlayerLoop::AddHook(LoopPhase::Input, -1000, [] { Input::Sample(); });
    PlayerLoop::onReset().Add([] { Input::Reset(); });
}

// Ended touches are removed here and not when they end, which keeps them readable for the whole
// frame. The flags have to be cleared before the queue is read, because Apply uses them to decide
// what must wait.
void Input::Sample() {
    State& s = InputState();
    // The previous frame's changes end.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    float dt = Time::unscaledDeltaTime();
    for (Touch& t : s.touches) {
        // A finger that is still down counts as stationary unless an event below says otherwise.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2(0, 0);
        t.deltaTime = dt;
    }
    s.fingers.clear();
    s.down.fill(false);
    s.up.fill(false);
    s.buttonChanged.fill(false);
    s.anyButtonChanged = false;
    // Taken before the queue is read, so the mouse axes cover exactly the moves applied in this
    // frame.
    s.mouseFrameStart = s.mousePos;
    s.scroll = Vector2(0, 0);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.keyChanged.fill(false);
    s.inputString.clear();

    while (!s.queue.empty()) {
        // Stops instead of skipping ahead, so later events cannot overtake one that waits. With
        // the flags just cleared, the first event always goes through, so a queue that is not
        // empty shrinks with each call.
        if (!Apply(s, s.queue.front())) break;
        s.queue.pop_front();
    }
}

// Also discards queued events, custom sensitivities and the record of axes already reported. The
// `hooked` flag is carried over so that EnsureHooked does not register the hooks a second time.
void Input::Reset() {
    State& s = InputState();
    bool hooked = s.hooked, device = s.mouseDevice;
    s = State();
    DefaultSensitivities(s);
    s.hooked = hooked;
    s.mouseDevice = device;
}

const std::string& Input::inputString() {
    return InputState().inputString;
}

bool Input::mousePresent() {
    const State& s = InputState();
    return s.mouseDevice || s.mouseSeen;
}

void Input::SetMouseDevicePresent(bool present) {
    InputState().mouseDevice = present;
}

bool Input::GetMouseButtonDown(int b) {
    EnsureHooked();
    // The range check comes first and guards the array index, so an unknown button reads as not
    // pressed.
    return ValidButton(b) && InputState().down[b];
}
bool Input::GetMouseButton(int b) {
    EnsureHooked();
    return ValidButton(b) && InputState().held[b];
}
bool Input::GetMouseButtonUp(int b) {
    EnsureHooked();
    return ValidButton(b) && InputState().up[b];
}
Vector3 Input::mousePosition() {
    EnsureHooked();
    return Vector3(InputState().mousePos, 0);
}
Vector2 Input::mouseScrollDelta() {
    EnsureHooked();
    return InputState().scroll;
}

float Input::GetAxis(std::string_view name) {
    EnsureHooked();
    State& s = InputState();
    auto sens = [&](std::string_view n) {
        auto it = s.sensitivity.find(n);
        return it == s.sensitivity.end() ? 1.0f : it->second;
    };
    auto key = [&](KeyCode k) { return s.keyHeld[int(k)] ? 1.0f : 0.0f; };
    // Movement since the frame began, scaled: from x = 100 to 130 at sensitivity 0.1 gives 3.
    if (name == "Mouse X") return (s.mousePos.x - s.mouseFrameStart.x) * sens(name);
    if (name == "Mouse Y") return (s.mousePos.y - s.mouseFrameStart.y) * sens(name);
    if (name == "Mouse ScrollWheel") return s.scroll.y * sens(name);
    // The larger of the two keys counts, so holding an arrow and its letter together still gives
    // 1, and opposite directions cancel to 0. Sensitivity does not apply to the key axes.
    if (name == "Horizontal")
        return std::clamp(std::max(key(KeyCode::RightArrow), key(KeyCode::D)) -
                              std::max(key(KeyCode::LeftArrow), key(KeyCode::A)),
                          -1.0f, 1.0f);
    if (name == "Vertical")
        return std::clamp(std::max(key(KeyCode::UpArrow), key(KeyCode::W)) -
                              std::max(key(KeyCode::DownArrow), key(KeyCode::S)),
                          -1.0f, 1.0f);
    // insert reports true only for a name not seen before, so an unknown axis is logged once and
    // not on every poll, until Reset forgets it.
    if (s.warnedAxes.insert(std::string(name)).second)
        Debug::LogError("Input axis " + std::string(name) + " is not set up.");
    return 0;
}

void Input::SetAxisSensitivity(std::string_view name, float v) {
    EnsureHooked();
    InputState().sensitivity[std::string(name)] = v;
}

int Input::touchCount() {
    EnsureHooked();
    return int(InputState().touches.size());
}
// Refers to the live list, which the next Sample changes; copy it to keep touches across frames.
const std::vector<Touch>& Input::touches() {
    EnsureHooked();
    return InputState().touches;
}
bool Input::TryGetTouch(int index, Touch& out) {
    EnsureHooked();
    State& s = InputState();
    if (index < 0 || index >= int(s.touches.size())) return false;
    out = s.touches[size_t(index)];
    return true;
}
Touch Input::GetTouch(int index) {
    Touch t;
    if (!TryGetTouch(index, t)) {
        Debug::LogError("Input.GetTouch: index " + std::to_string(index) + " is out of bounds (" +
                        std::to_string(touchCount()) + " touches)");
        return Touch{};
    }
    return t;
}
bool Input::touchSupported() {
    // Depends on the platform's pointer family, not on whether a touch has been received.
    return Application::pointerFamily() == PointerFamily::Touch;
}
Vector2 Input::lastTouchPosition() {
    EnsureHooked();
    return InputState().lastTouch;
}

bool Input::GetKeyDown(KeyCode k) {
    EnsureHooked();
    return ValidKey(int(k)) && InputState().keyDown[size_t(k)];
}
bool Input::GetKey(KeyCode k) {
    EnsureHooked();
    return ValidKey(int(k)) && InputState().keyHeld[size_t(k)];
}
bool Input::GetKeyUp(KeyCode k) {
    EnsureHooked();
    return ValidKey(int(k)) && InputState().keyUp[size_t(k)];
}
// Mouse buttons count as well as keys; touches do not.
bool Input::anyKey() {
    EnsureHooked();
    State& s = InputState();
    for (bool b : s.keyHeld)
        if (b) return true;
    for (bool b : s.held)
        if (b) return true;
    return false;
}
bool Input::anyKeyDown() {
    EnsureHooked();
    State& s = InputState();
    for (bool b : s.keyDown)
        if (b) return true;
    for (bool b : s.down)
        if (b) return true;
    return false;
}

DeviceOrientation Input::deviceOrientation() {
    EnsureHooked();
    return InputState().orientation;
}

// ---- injection

void InputInjector::Push(const InputEvent& e) {
    // Hooking first makes sure that a Sample will come to take the event. The queue has no lock,
    // so pushes belong on the thread that runs the loop.
    Input::EnsureHooked();
    InputState().queue.push_back(e);
}

namespace {
// hasPos tells a touch end with a position from one without; with false, (0, 0) is not taken for a
// real point.
InputEvent MakeEvent(InputEvent::Type t, int code, Vector2 p = {0, 0}, bool hasPos = false) {
    InputEvent e;
    e.type = t;
    e.code = code;
    e.position = p;
    e.hasPosition = hasPos;
    return e;
}
}  // namespace

using IT = InputEvent::Type;
void InputInjector::TouchBegin(int f, float x, float y) {
    Push(MakeEvent(IT::TouchBegin, f, {x, y}, true));
}
void InputInjector::TouchMove(int f, float x, float y) {
    Push(MakeEvent(IT::TouchMove, f, {x, y}, true));
}
void InputInjector::TouchStay(int f) {
    Push(MakeEvent(IT::TouchStay, f));
}
void InputInjector::TouchEnd(int f, float x, float y) {
    Push(MakeEvent(IT::TouchEnd, f, {x, y}, true));
}
void InputInjector::TouchEnd(int f) {
    Push(MakeEvent(IT::TouchEnd, f));
}
void InputInjector::TouchCancel(int f) {
    Push(MakeEvent(IT::TouchCancel, f));
}
void InputInjector::MouseMove(float x, float y) {
    Push(MakeEvent(IT::MouseMove, 0, {x, y}, true));
}
void InputInjector::MouseDown(int b) {
    Push(MakeEvent(IT::MouseDown, b));
}
void InputInjector::MouseUp(int b) {
    Push(MakeEvent(IT::MouseUp, b));
}
void InputInjector::Scroll(float dx, float dy) {
    Push(MakeEvent(IT::Scroll, 0, {dx, dy}));
}
void InputInjector::Text(std::string utf8) {
    // Filled in by hand because MakeEvent takes no text.
    InputEvent e;
    e.type = IT::Text;
    e.text = std::move(utf8);
    Push(e);
}

void InputInjector::KeyDown(KeyCode k) {
    Push(MakeEvent(IT::KeyDown, int(k)));
}
void InputInjector::KeyUp(KeyCode k) {
    Push(MakeEvent(IT::KeyUp, int(k)));
}
// The enum travels as the event's code and is cast back in Apply, so it changes when the event is
// sampled and not right here.
void InputInjector::SetOrientation(DeviceOrientation o) {
    Push(MakeEvent(IT::Orientation, int(o)));
}

// Still above zero after a Sample when an event had to wait, so a script can run frames until it
// reaches zero to know that its input was consumed.
size_t InputInjector::pendingCount() {
    Input::EnsureHooked();
    return InputState().queue.size();
}

}  // namespace engine
