// Helpers for the stage tests: a clean input state, the pointer family, a main camera,
// and a stand-in for the UI event system's pointer-over-UI test.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/input/UIQuery.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Camera.h"
#include "support/EngineFixture.h"

namespace stagetest {

using namespace engine;
using I = InputInjector;

class StageTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::Reset();
        LayerMask::ResetNames();
        Screen::SetResolution(720, 1280);
        Application::SetPlatform(RuntimePlatform::LinuxPlayer);
        Application::SetPointerFamily(PointerFamily::Touch);
        m_savedRaycast = UIQuery::raycastTest();
        m_savedSelection = UIQuery::selectionTest();
    }
    void TearDown() override {
        UIQuery::SetRaycastTest(m_savedRaycast);
        UIQuery::SetSelectionTest(m_savedSelection);
        Application::SetPointerFamily(PointerFamily::Mouse);
        EngineTest::TearDown();
    }
    // A stand-in UI: the screen rectangle `ui` is covered by UI elements.
    void FakeUI(Rect ui) {
        UIQuery::SetRaycastTest([ui](Vector2 p) { return ui.Contains(p); });
    }
    void FakeSelection(bool selected) {
        UIQuery::SetSelectionTest([selected] { return selected; });
    }
    // An orthographic main camera at z -10 looking along +z: with the 720 x 1280 screen
    // and size 6.4, 100 pixels are one world unit and the screen centre is the camera's x, y.
    Camera* MainCamera(Vector3 pos = {0, 0, -10}, float size = 6.4f) {
        auto* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        go->transform()->SetPosition(pos);
        auto* cam = go->AddComponent<Camera>();
        cam->SetOrthographic(true);
        cam->SetOrthographicSize(size);
        return cam;
    }

private:
    UIQuery::RaycastTest m_savedRaycast;
    UIQuery::SelectionTest m_savedSelection;
};

inline void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace stagetest
