// Pointer events on colliders: a behaviour that also derives from IMouseEventHandler
// receives them when the pointer acts on a collider (3D or 2D) of its game object.
//
// The pointer is the mouse's left button on a mouse platform and the first touch on a
// touch platform. Each frame, before Start and Update, the pointer's position is cast
// from the cameras (highest depth first, each within its rectangle, on its culling mask
// without the "Ignore Raycast" layer) and the nearest collider hit is the one under it:
//   OnMouseDown        the pointer went down over the collider
//   OnMouseDrag        each later frame the pointer stays down (wherever it is)
//   OnMouseUp          the pointer came up (sent to the collider it went down on)
//   OnMouseUpAsButton  ... and it came up over that same collider
//   OnMouseEnter/Over/Exit  the pointer entered, is over, left the collider
#pragma once

#include "engine/core/Math.h"

namespace engine {

class GameObject;

class IMouseEventHandler {
public:
    virtual ~IMouseEventHandler() = default;
    virtual void OnMouseDown() {}
    virtual void OnMouseDrag() {}
    virtual void OnMouseUp() {}
    virtual void OnMouseUpAsButton() {}
    virtual void OnMouseEnter() {}
    virtual void OnMouseOver() {}
    virtual void OnMouseExit() {}
};

class MouseEvents {
public:
    // The game object whose collider is under the screen point, or null.
    static GameObject* HitTest(Vector2 screenPoint);
    static GameObject* hovered();
    static GameObject* pressed();
    // On by default.
    static void SetEnabled(bool enabled);
    static bool enabled();

    // Runs one frame's dispatch (the frame loop's Input phase calls it).
    static void Process();
    static void EnsureHooked();
};

}  // namespace engine
