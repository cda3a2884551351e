// A unit cube of 12 triangles for the render benches' scenes.
#pragma once

#include <memory>

#include "engine/render/Mesh.h"

inline std::unique_ptr<engine::Mesh> CubeMesh() {
    auto m = std::make_unique<engine::Mesh>("Cube");
    for (int i = 0; i < 8; ++i)
        m->vertices.push_back({(i & 1) - 0.5f, ((i >> 1) & 1) - 0.5f, ((i >> 2) & 1) - 0.5f});
    m->SetTriangles({0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                     2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
    m->RecalculateNormals();
    return m;
}
