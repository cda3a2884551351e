// What the frame renderer gathers each frame: renderers, mesh filters, lights and particle
// systems register while they are enabled on an active object (the version is raised when
// one starts or stops being so, and when one is deleted). A list of them kept in hierarchy
// order stays valid while this version and Transform::hierarchyVersion() are unchanged.
#pragma once

#include <cstdint>

namespace engine {

class RenderRegistry {
public:
    static uint64_t version() { return s_version; }
    static void Changed() { ++s_version; }

private:
    static inline uint64_t s_version = 1;
};

}  // namespace engine
