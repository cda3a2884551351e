// The UI classes as the Lua scripts use them.
#include <gtest/gtest.h>

#include "engine/input/InputEvents.h"
#include "engine/ui/UI.h"
#include "support/LuaFixture.h"

using namespace engine;

namespace {
// Builds a canvas, a button and a label from Lua, then clicks the button with an injected touch
// and checks that Lua and C++ listeners on the same event both run. The resolution is fixed at 720
// by 1280 because the expected coordinates are worked out from it.
class UIBindingTest : public luatest::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        Screen::SetResolution(720, 1280);
    }
};

TEST_F(UIBindingTest, ScriptsBuildAndDriveUI) {
    // The button is centred at (360, 640) and measures 200 by 100, so corner 1, bottom left, has x
    // 260 and corner 3, top right, has y 690. The point (370, 650) is 10 right of and above the
    // centre. The listener's id is kept in a global for its later removal.
    Run(R"lua(
        local es = Engine.GameObject("EventSystem")
        es:AddComponent(Engine.EventSystem)
        es:AddComponent(Engine.StandaloneInputModule)
        local root = Engine.GameObject("Canvas")
        canvas = root:AddComponent(Engine.Canvas)
        root:AddComponent(Engine.GraphicRaycaster)
        local go = Engine.GameObject("Button")
        go.transform:SetParent(root.transform, false)
        local image = go:AddComponent(Engine.Image)
        button = go:AddComponent(Engine.Button)
        local rt = go:GetComponent(Engine.RectTransform)
        rt.sizeDelta = Engine.Vector2(200, 100)
        rt.anchoredPosition = Engine.Vector2(0, 0)
        clicks = 0
        id = button.onClick:AddListener(function() clicks = clicks + 1 end)
        local corners = rt:GetWorldCorners()
        assert(#corners == 4 and corners[1].x == 260 and corners[3].y == 690, "corners")
        local ok, p = Engine.RectTransformUtility.ScreenPointToLocalPointInRectangle(rt, Engine.Vector2(370, 650), nil)
        assert(ok and p.x == 10 and p.y == 10, "local point")
        local label = Engine.GameObject("Label")
        label.transform:SetParent(root.transform, false)
        text = label:AddComponent(Engine.Text)
        text.text = "Hello"
        text.raycastTarget = false  -- the label lies over the button: let touches through
        text.alignment = Engine.TextAnchor.MiddleCenter
        assert(text.preferredWidth > 20)
    )lua");
    // Asserted because the next line dereferences it.
    ASSERT_TRUE(EventSystem::current());
    EXPECT_TRUE(EventSystem::current()->IsPointerOverUI({360, 640}));
    int cppClicks = 0;
    GameObject::Find("Canvas/Button")->GetComponent<Button>()->onClick().AddListener([&] { ++cppClicks; });
    // Press and release at the same point are queued together, and the frames that follow must
    // turn them into exactly one click.
    InputInjector::TouchBegin(0, 360, 640);
    InputInjector::TouchEnd(0, 360, 640);
    PlayerLoop::RunFixed(3);
    EXPECT_EQ(cppClicks, 1);
    Run(R"lua(
        assert(clicks == 1, "clicked " .. clicks)
        assert(Engine.EventSystem.current ~= nil)
        button.onClick:RemoveListener(id)
        assert(button.onClick:GetListenerCount() == 1)  -- the test's own listener is left
        assert(text.alignment == 4)
    )lua");
}
}  // namespace
