// Ray casts from the pointer through the main camera: 3D against the colliders, and
// 2D straight down from the pointer's world point against one layer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"

namespace client {

class RayCastObject {
public:
    // The hit record of the latest 3D cast made through this class.
    static inline engine::RaycastHit raycastHit;

    // RaycastMousePoint (the point as a second result) is bound beside.
    template <class M>
    static void Describe(M& m) {
        m.StaticProperty("raycastHit", [] { return raycastHit; })
            .Static("RaycastMouse", &RayCastObject::RaycastMouse)
            .Static("RaycastByRay", &RayCastObject::RaycastByRay)
            .Static("Recast2DObject", &RayCastObject::Recast2DObject)
            .Static("Recast2DAllObjects", &RayCastObject::Recast2DAllObjects);
    }

    // The object whose collider the ray from the main camera through the pointer hits
    // first (unlimited length, default layers); none without a main camera.
    static engine::GameObject* RaycastMouse();
    // The same cast: on a hit `point` is the hit point and the answer true; else (0, 0, 0), false.
    static bool RaycastMousePoint(engine::Vector3& point);
    static engine::GameObject* RaycastByRay(const engine::Ray& ray);
    // None when the pointer is over UI or there is no main camera; otherwise the first
    // object hit by a 2D ray from the pointer's world point straight down, 1000 long, on
    // the single layer `layerName` (an unknown name gives layer -1, that is layer 31).
    static engine::GameObject* Recast2DObject(const std::string& layerName);
    // The same cast, every object hit in order; none (not an empty list) when nothing is hit.
    static std::optional<std::vector<engine::GameObject*>> Recast2DAllObjects(const std::string& layerName);
};

}  // namespace client
