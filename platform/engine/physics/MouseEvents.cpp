/*
 * Turns the pointer's position and button state into calls on IMouseEventHandler components.
 * EnsureHooked adds Process to the frame loop's Input phase; Process reads the mouse or the first
 * touch, asks HitTest for the object under it, and compares the answer with the hovered and
 * pressed objects kept from earlier frames. The differences decide which messages go out through
 * Send. Hover messages go before press, release and drag.
 */
#include "engine/physics/MouseEvents.h"

#include <exception>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {

struct State {
    Ref<GameObject> hovered;
    Ref<GameObject> pressed;
    bool enabled = true;
    bool hooked = false;
};
State& MouseEventState() {
    // Allocated once and never deleted, so the state outlives static destruction at exit.
    static auto* s = new State();
    return *s;
}

using Msg = void (IMouseEventHandler::*)();

void Send(GameObject* go, Msg m) {
    if (!go) return;
    // Handlers are collected before any is called, because a handler may add or remove components
    // and upset a loop over the live list.
    std::vector<Ref<Component>> targets;
    for (auto& c : go->components())
        if (dynamic_cast<IMouseEventHandler*>(c.get())) targets.emplace_back(c.get());
    for (auto& r : targets) {
        Component* c = r.get();
        // Checked just before each call, since an earlier handler may have destroyed or disabled
        // this one.
        if (!c || !c->isActiveAndEnabled()) continue;
        try {
            (dynamic_cast<IMouseEventHandler*>(c)->*m)();
        } catch (const std::exception& e) {
            Debug::LogException(c->typeName() + ": " + e.what());
        }
    }
}

}  // namespace

GameObject* MouseEvents::HitTest(Vector2 p) {
    if (Physics::colliderCount() == 0 && Physics2D::colliderCount() == 0) return nullptr;
    auto cams = Camera::CamerasInRenderOrder();
    // Walks the render order backwards, so the camera drawn last is tried first. Its hit wins even
    // if a lower camera sees something nearer.
    for (auto it = cams.rbegin(); it != cams.rend(); ++it) {
        Camera* cam = *it;
        Rect r = cam->pixelRect();
        if (p.x < r.xMin() || p.x > r.xMax() || p.y < r.yMin() || p.y > r.yMax()) continue;
        Ray ray = cam->ScreenPointToRay(p);
        float dist = cam->farClipPlane() - cam->nearClipPlane();
        // A culling mask of 7 (layers 0 to 2) becomes 3, as bit 2 is removed.
        int mask = cam->cullingMask() & Physics::DefaultRaycastLayers;
        GameObject* best = nullptr;
        float bestD = 0;
        RaycastHit hit;
        if (Physics::Raycast(ray, hit, dist, mask)) best = hit.collider()->gameObject(), bestD = hit.distance;
        RaycastHit2D h2 = Physics2D::GetRayIntersection(ray, dist, mask);
        // On equal distances the 3D collider is kept.
        if (h2 && (!best || h2.distance < bestD)) best = h2.collider()->gameObject();
        if (best) return best;
    }
    return nullptr;
}

GameObject* MouseEvents::hovered() {
    return MouseEventState().hovered.get();
}
GameObject* MouseEvents::pressed() {
    return MouseEventState().pressed.get();
}
void MouseEvents::SetEnabled(bool e) {
    MouseEventState().enabled = e;
}
bool MouseEvents::enabled() {
    return MouseEventState().enabled;
}

void MouseEvents::EnsureHooked() {
    State& s = MouseEventState();
    if (s.hooked) return;
    s.hooked = true;
    Input::EnsureHooked();
    // After the input is sampled (order -1000).
    PlayerLoop::AddHook(LoopPhase::Input, 100, [] { MouseEvents::Process(); });
    // hooked stays true across a reset, so a later EnsureHooked does not add a second hook.
    PlayerLoop::onReset().Add([] {
        MouseEventState().hovered.Reset();
        MouseEventState().pressed.Reset();
        MouseEventState().enabled = true;
    });
}

void MouseEvents::Process() {
    State& s = MouseEventState();
    // While disabled, hovered and pressed keep their last values.
    if (!s.enabled) return;
    bool present = false, down = false, held = false, up = false;
    Vector2 pos(0);
    switch (Application::pointerFamily()) {
        case PointerFamily::Mouse:
            present = true;
            pos = Vector2(Input::mousePosition());
            down = Input::GetMouseButtonDown(0);
            held = Input::GetMouseButton(0);
            up = Input::GetMouseButtonUp(0);
            break;
        case PointerFamily::Touch:
            if (Input::touchCount() > 0) {
                const Touch& t = Input::touches().front();
                present = true;
                pos = t.position;
                down = t.phase == TouchPhase::Began;
                up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                held = !up;
            }
            break;
        case PointerFamily::None:
            break;
    }
    // With no pointer the hit is null, so lifting the last finger leads to OnMouseExit.
    GameObject* hit = present ? HitTest(pos) : nullptr;
    GameObject* was = s.hovered.get();
    if (hit != was) {
        s.hovered = Ref<GameObject>(hit);
        Send(was, &IMouseEventHandler::OnMouseExit);
        Send(hit, &IMouseEventHandler::OnMouseEnter);
    }
    // Read again from the state because the exit and enter handlers may have destroyed the object.
    if (GameObject* h = s.hovered.get()) Send(h, &IMouseEventHandler::OnMouseOver);
    if (down) {
        s.pressed = Ref<GameObject>(hit);
        Send(hit, &IMouseEventHandler::OnMouseDown);
    } else if (up) {
        GameObject* p = s.pressed.get();
        s.pressed.Reset();
        Send(p, &IMouseEventHandler::OnMouseUp);
        // Pressing on A and releasing over B sends A only OnMouseUp.
        if (p && p == hit) Send(p, &IMouseEventHandler::OnMouseUpAsButton);
    } else if (held) {
        Send(s.pressed.get(), &IMouseEventHandler::OnMouseDrag);
    } else if (s.pressed) {
        s.pressed.Reset();  // the pointer went away without coming up (family changed)
    }
}

}  // namespace engine
