// The painting kit tests' fixture: surfaces with and without a quad collider.
#pragma once

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "paint/ChangeCounter.h"
#include "paint/PaintSurface.h"
#include "support/StageTestSupport.h"

namespace painttest {

using namespace engine;
using namespace paint;

constexpr Color32 kWhite{255, 255, 255, 255};
constexpr Color32 kBlack{0, 0, 0, 255};

class PaintTest : public stagetest::StageTest {
protected:
    // A 64 x 64 surface (white) with no renderer.
    PaintSurface* Surface(int size = 64) {
        auto* s = GameObject::Create("Surface")->AddComponent<PaintSurface>();
        s->width = s->height = size;
        return s;
    }
    // A quad collider from (-k,-k) to (k,k) facing -z, texture coordinates (0,0) to (1,1).
    PaintSurface* QuadSurface(float k, int size = 64) {
        PaintSurface* s = Surface(size);
        s->transform()->SetLocalScale({k, k, 1});
        s->gameObject()->AddComponent<MeshCollider>()->SetGeometry(
            {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, {0, 1, 2, 0, 2, 3},
            {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        return s;
    }
};

}  // namespace painttest
