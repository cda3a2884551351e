// The UI toolkit as the Lua scripts use it: every public operation called from Lua.
#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/input/InputEvents.h"
#include "engine/ui/UI.h"
#include "support/LuaFixture.h"

using namespace engine;

namespace {

// Calls the UI toolkit from Lua on a ready-made canvas. The fixture leaves two globals for the
// tests: `root`, the canvas object, and `make`, which creates an image under a parent and returns
// the object and its rect. With the screen at 720 by 1280 and the canvas centre at (360, 640), an
// anchored position added to that centre gives the screen point at which to inject a touch.
class UIToolkitBindingTest : public luatest::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        Screen::SetResolution(720, 1280);
        // A static setting, so TearDown resets it before the base fixture goes.
        Resources::SetFolder((testsupport::SourceDir() / "content/Builtin/Resources").string());
        // `make` and `root` are globals because the tests use them from chunks of their own.
        Run(R"lua(
            local es = Engine.GameObject("EventSystem")
            es:AddComponent(Engine.EventSystem)
            es:AddComponent(Engine.StandaloneInputModule)
            root = Engine.GameObject("Canvas")
            root:AddComponent(Engine.Canvas)
            root:AddComponent(Engine.GraphicRaycaster)
            function make(name, parent, w, h, x, y)
                local go = Engine.GameObject(name)
                go.transform:SetParent(parent.transform, false)
                go:AddComponent(Engine.Image)
                local rt = go:GetComponent(Engine.RectTransform)
                rt.sizeDelta = Engine.Vector2(w, h)
                rt.anchoredPosition = Engine.Vector2(x, y)
                return go, rt
            end
        )lua");
    }
    void TearDown() override {
        Resources::SetFolder("");
        LuaTest::TearDown();
    }
};

TEST_F(UIToolkitBindingTest, TextEffectsAndSpritePlayers) {
    // An alpha of 0.5 is stored as a whole byte: 127.5 is cut to 127, so the colour reads back as
    // 127 / 255 while m_Alpha keeps 0.5. SetFrameRate works out FrameTime at once: 24 gives 41,
    // the whole part of 1000 / 24. Writing m_frameRate directly needs InitData to follow, and a
    // rate of 0 gives a FrameTime of 0 instead of a division by zero. The state "spin" has no
    // sprites, yet Play still makes it the current state.
    Run(R"lua(
        local label = Engine.GameObject("Title")
        label.transform:SetParent(root.transform, false)
        local text = label:AddComponent(Engine.Text)
        text.text = "Hi"
        local fx = label:AddComponent(Game.TextEffect)
        assert(fx.TextGraphic == text)
        fx:SetGradientType(Game.GradientType.ThreeColor)
        assert(fx:GetGradientType() == Game.GradientType.ThreeColor and fx.m_GradientType == 2)
        fx:SetTopColor(Engine.Color(1, 0, 0, 1))
        fx:SetMiddleColor(Engine.Color(0, 1, 0, 1))
        fx:SetBottomColor(Engine.Color(0, 0, 1, 1))
        fx:SetColorOffset(0.25)
        fx:SetAlpah(0.5)
        assert(math.abs(fx:GetTopColor().a - 127 / 255) < 1e-6 and fx.m_Alpha == 0.5)
        fx:Refresh()

        local d = Game.SpriteAnimationData()
        d.m_stateName = "spin"
        d:SetFrameRate(24)
        assert(d.FrameTime == 41 and d.m_isLoop and #d.m_sprites == 0)
        d.m_frameRate = 0
        d:InitData()
        assert(d.FrameTime == 0)
        local player = Engine.GameObject("Player"):AddComponent(Game.UISpriteAnimationManager)
        player.m_spriteAnimationDatas = {d}
        player.m_targetImageList = {make("Frame", root, 8, 8, 0, 0):GetComponent(Engine.Image)}
        assert(#player.m_spriteAnimationDatas == 1 and player.m_spriteAnimationDatas[1].m_stateName == "spin")
        player:Play("spin")
        assert(player.m_curStateName == "spin")
        player:Stop()
        local single = make("Single", root, 8, 8, 0, 0):AddComponent(Game.UISpriteAnimation)
        single.m_defaultStateName = "idle"
        single:Play("a", 2)
        single:Stop()
        local effect = Engine.GameObject("Fx"):AddComponent(Game.UISpriteEffectManager)
        effect:Play("burst")
        effect:Stop()
        local element = Engine.GameObject("Element"):AddComponent(Game.SpriteElement)
        assert(element.scaleable and element.moveable and not element.Picked)
        element.onMouseClick = function() end
    )lua");
    // The text mesh is examined after frames have run, when the effect has been applied to it.
    Frames(2);
    // "Hi" has two letters, so this is eight vertices a letter, twice the four of a plain quad,
    // which leaves room for the middle colour of the gradient.
    EXPECT_EQ(GameObject::Find("Canvas/Title")->GetComponent<Text>()->mesh().vertices.size(), 16u);
}

TEST_F(UIToolkitBindingTest, ScrollViewsListenersAndUtilities) {
    // The view is inactive while the scroll component is added and set up, so it wakes with
    // horizontal already off and takes the VERTICAL direction. Assigning value_changed_action
    // replaces the earlier action: the count goes from 1 to 11, where 12 would mean that both ran.
    // SetDatas gives nil for an object without a listener, and data set for one event type takes
    // precedence over the general "all". SetLookAtConstraint needs an existing constraint; it
    // swaps the transform of source 0 and keeps the weight 0.5.
    Run(R"lua(
        local view, viewRect = make("View", root, 300, 300, 0, 0)
        local content = Engine.GameObject("Content")
        content.transform:SetParent(view.transform, false)
        local contentRect = content:AddComponent(Engine.RectTransform)
        contentRect.sizeDelta = Engine.Vector2(0, 900)
        view:SetActive(false)
        scroll = view:AddComponent(Game.CustomScrollRect)
        scroll.horizontal = false
        scroll.content = contentRect
        view:SetActive(true)
        assert(scroll.m_Direction == Game.CustomScrollRect.Direction.VERTICAL)
        changes = 0
        scroll:SetScrollChangedAction(function(s) assert(s == "") changes = changes + 1 end)
        scroll.verticalNormalizedPosition = 0.25
        assert(changes == 1)
        scroll.value_changed_action = function() changes = changes + 10 end
        scroll:OnValueChanged(Engine.Vector2(0, 0))
        assert(changes == 11)
        scroll:FindParent()
        assert(scroll.m_ParentScrollRect == nil)
        scroll:ResetScrollVerValue(contentRect)
        scroll:ResetScrollHorValue(contentRect)

        local L = Game.EventTriggerListener
        assert(L.SetDatas(view, L.TYPE_CLICK_DATA, 1) == nil)
        local item = make("Item", root, 100, 100, -200, 300)
        local l = L.Get(item, "all")
        assert(L.Get(item) == l and l._datas == "all")
        assert(L.SetDatas(item, L.TYPE_SUBMIT_DATA, {n = 13}) == l)
        assert(L.SetScroll(item, scroll) == l and L.AddScroll(item, scroll) == l)
        L.ClearScroll(item)
        seen = {}
        l.onClick = function(go, data, e) seen[#seen + 1] = {go.name, data, e.position.x} end
        l.onSubmit = function(go, data, e) seen[#seen + 1] = {go.name, data.n} end
        assert(l.onClick and not l.onDown)
        assert(L.TYPE_SUBMIT_DATA == 13 and L.TYPE_UPDATE_SELECT_DATA == 11)

        local fit = Engine.GameObject("Fit"):AddComponent(Game.UIRootScript)
        assert(fit.ManualWidth == 720 and fit.ManualHeight == 1280)
        fit:Fit()
        local U = Game.UIUtils
        U.SetWidth(item, 120)
        assert(item:GetComponent(Engine.RectTransform).sizeDelta.x == 120)
        U.ForceRebuildLayout(item)
        U.PlayAnimation(item, "none")
        local p = U.Screen2UIPos(nil, Engine.Vector3(370, 650, 0), viewRect)
        assert(math.abs(p.x - 10) < 1e-3 and math.abs(p.y - 10) < 1e-3, "screen to UI")
        assert(U.UIPos2UIPos(nil, Engine.Vector3(360, 640, 0), viewRect).x == 0)
        assert(U.World2UI(nil, Engine.Vector3(0, 0, 0), viewRect) ~= nil)
        assert(U.SetLookAtConstraint(item, view.transform) == false)
        local eye = Engine.GameObject("Eye")
        local look = eye:AddComponent(Engine.LookAtConstraint)
        look:AddSource(root.transform, 0.5)
        assert(U.SetLookAtConstraint(eye, view.transform))
        assert(look.sourceCount == 1 and look:GetSourceTransform(0) == view.transform and look:GetSourceWeight(0) == 0.5)
        assert(U.tempVector2.x == 0)
    )lua");
    // The item sits at (-200, 300) from the centre, which is (160, 940) on the screen.
    InputInjector::TouchBegin(0, 160, 940);
    InputInjector::TouchEnd(0, 160, 940);
    Frames(3);
    // Submit goes to the selected object, so the item is selected explicitly before Return is
    // pressed.
    EventSystem::current()->SetSelectedGameObject(GameObject::Find("Canvas/Item"));
    // The key stays down for one frame and is released for the next. The press must give one
    // submit, since the script expects exactly two entries in `seen`.
    InputInjector::KeyDown(KeyCode::Return);
    Frames(1);
    InputInjector::KeyUp(KeyCode::Return);
    Frames(1);
    // The click carries the general data, the submit its own table. The count stood at 11 before
    // the two resets and the current action adds 10 a call, so a single call from them is enough
    // to pass 13.
    Run(R"lua(
        assert(#seen == 2 and seen[1][1] == "Item" and seen[1][2] == "all" and seen[1][3] == 160, "click")
        assert(#seen == 2 and seen[2][2] == 13, "submit with its own data")
        assert(changes >= 13, "the resets moved the view: " .. changes)
    )lua");
}

TEST_F(UIToolkitBindingTest, FadeAndGuideMask) {
    // The callbacks add different amounts, 1 for the circles and 100 for the rectangle, so the
    // total tells which of them ran. The masks are created one after another without a frame
    // between them. The target is centred at (100, 200) from the middle, or (460, 840) on the
    // screen; the mask answers false there, so a touch passes through to the target. `shown` is
    // tested straight after ShowGuideMask, so its callback has to run within the call.
    Run(R"lua(
        local cam = Engine.GameObject("Camera")
        cam:AddComponent(Engine.Camera)
        fade = cam:AddComponent(Game.SceneFadeInOut)
        assert(Game.SceneFadeInOut.Instance == fade and fade.radius == 1.5 and fade.changeSpeed == 1.5)
        fade:StartCloseEffect()
        assert(fade.m_bClose and not fade.m_bOpen)

        mask = root:AddComponent(Game.GuideMask)
        assert(Game.GuideMask.Instance == mask and mask.maskAlpha == 1)
        local target, rt = make("Target", root, 200, 100, 100, 200)
        done = 0
        mask:CreateCircleMaskoffset(target, 0, function() done = done + 1 end)
        assert(mask.guide ~= nil and mask.ev.target == target and mask.maskType == 0)
        assert(math.abs(mask.CurRadNum - mask:GetTargetRad(rt)) < 1e-4)
        local c = mask:GetTargetCenter(rt)
        assert(math.abs(c.x - 100) < 1e-3 and math.abs(mask:GetTargetCenter(rt, 10, 0).x - 110) < 1e-3)
        mask:CreateCircleMaskPos(target, 5, 0, 0, function() done = done + 1 end)
        mask:CreateCircleMask(Engine.Vector3(0, 0, 0), 50, target)
        mask:CreateRectangleMask(target, function() done = done + 100 end)
        assert(mask.maskType == 1 and mask.callback)
        mask:CreateRectangleMaskRect(Engine.Vector3(0, 0, 0), Engine.Vector3(10, 10, 0), target)
        mask:SetTargetNil()
        assert(mask.ev.target == nil)
        mask.ev:SetTargetImage(target)
        assert(mask.ev:IsRaycastLocationValid(Engine.Vector2(460, 840), nil) == false)
        clicked = 0
        mask:CreateMaskClick(function() clicked = clicked + 1 end, function() end, true)
        mask:ShowGuideMask(function() shown = true end)
        assert(shown)
    )lua");
    // Callbacks of the mask shapes wait for a frame, unlike the one given to ShowGuideMask.
    Frames(1);
    // Well outside the target, whose left edge is at x 360, so the mask itself takes the click.
    InputInjector::TouchBegin(0, 20, 20);
    InputInjector::TouchEnd(0, 20, 20);
    Frames(3);
    // Exactly 100 means that the rectangle's callback ran once and those of the replaced circles
    // not at all. The frames run so far have also moved the closing fade below its starting radius
    // of 1.5. Closing the mask must clear _rectTrans.
    Run(R"lua(
        assert(done == 100, "the rectangle's callback on the next frame: " .. done)
        assert(clicked == 1)
        assert(fade.radius < 1.5)
        mask:CloseGuideMask()
        assert(mask._rectTrans == nil)
    )lua");
}

}  // namespace
