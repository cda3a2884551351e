// A half-line in 3D: origin and unit direction.
#pragma once

#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};
    Ray() = default;
    // The direction is normalised (a zero direction stays zero).
    Ray(Vector3 o, Vector3 d) : origin(o), direction(glm::length(d) > 0 ? glm::normalize(d) : d) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }

    template <class M>
    static void Describe(M& m) {
        m.Constructor([](Vector3 origin, Vector3 direction) { return Ray(origin, direction); })
            .Field("origin", &Ray::origin)
            .Property(
                "direction", [](const Ray& r) { return r.direction; },
                [](Ray& r, Vector3 d) { r = Ray(r.origin, d); })
            .Method("GetPoint", &Ray::GetPoint);
    }
};

}  // namespace engine
