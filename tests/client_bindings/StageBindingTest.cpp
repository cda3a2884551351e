// Input, cameras, physics, the pointer vocabulary, the stage cameras and the vibration
// feedback as the Lua scripts use them.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/physics/LayerMask.h"
#include "haptics/Haptics.h"
#include "support/LuaFixture.h"
#include "support/StageTestSupport.h"

using namespace engine;

namespace {

// Runs the Lua bindings on top of the stage fixture. The tests build their scene in Lua, inject
// touches or advance frames from C++, and check the outcome in a later Lua chunk, so objects
// needed again are Lua globals. Setup must leave the error log empty, and the haptics backend,
// being static, is taken away again after each test.
class StageBindingTest : public luatest::LuaTestOn<stagetest::StageTest> {
protected:
    void SetUp() override {
        LuaTestOn::SetUp();
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    }
    void TearDown() override {
        // Done before the base teardown so that a recording backend cannot stay installed for a
        // later test.
        haptics::Haptics::SetBackend(nullptr);
        LuaTestOn::TearDown();
    }
};

TEST_F(StageBindingTest, CamerasAndRayCasts) {
    // An orthographicSize of 6.4 shows 12.8 units, so 1280 pixels of height make 100 pixels a
    // unit, and (460, 740) lies one unit right of and above the centre (360, 640). Depth 10 from a
    // camera at z -10 gives z 0. The box is 0.5 deep, which puts its near face at z -0.25 with the
    // normal towards the camera. A 3D miss still returns a hit record, with a nil collider. Mask
    // 33 is bit 0 plus bit 5. In 2D, a ray from y 5 meets the circle's top at y 1, a distance of
    // 4.
    Run(R"lua(
        local go = Engine.GameObject("Main Camera")
        go.tag = "MainCamera"
        go.transform.position = Engine.Vector3(0, 0, -10)
        cam = go:AddComponent(Engine.Camera)
        cam.orthographic = true
        cam.orthographicSize = 6.4
        assert(Engine.Camera.main == cam, "main camera")
        local w = cam:ScreenToWorldPoint(Engine.Vector3(460, 740, 10))
        assert(math.abs(w.x - 1) < 1e-4 and math.abs(w.y - 1) < 1e-4 and math.abs(w.z) < 1e-4, "screen to world")
        local box = Engine.GameObject("Chip")
        box.transform.position = Engine.Vector3(1, 1, 0)
        box:AddComponent(Engine.BoxCollider).size = Engine.Vector3(0.5, 0.5, 0.5)
        local ok, hit = Engine.Physics.Raycast(cam:ScreenPointToRay(Engine.Vector3(460, 740, 0)))
        assert(ok and hit.collider.gameObject == box, "3D hit")
        assert(math.abs(hit.point.z + 0.25) < 1e-4 and math.abs(hit.normal.z + 1) < 1e-4, "hit point and normal")
        ok, hit = Engine.Physics.Raycast(Engine.Ray(Engine.Vector3(5, 5, -10), Engine.Vector3(0, 0, 1)), 100)
        assert(not ok and hit.collider == nil, "miss")
        assert(Engine.LayerMask.NameToLayer("Nope") == -1 and Engine.LayerMask.NameToLayer("UI") == 5, "layers")
        assert(Engine.LayerMask.GetMask("Default", "UI") == 33, "mask")
        local piece = Engine.GameObject("Piece")
        piece:AddComponent(Engine.CircleCollider2D).radius = 1
        local h2 = Engine.Physics2D.Raycast(Engine.Vector2(0, 5), Engine.Vector2(0, -1), 1000)
        assert(h2.collider.gameObject == piece and math.abs(h2.distance - 4) < 1e-4, "2D hit")
        assert(#Engine.Physics2D.RaycastAll(Engine.Vector2(5, 5), Engine.Vector2(0, -1)) == 0, "2D none")
    )lua");
}

TEST_F(StageBindingTest, InputUtilsAndRayCastObject) {
    Run(R"lua(
        local go = Engine.GameObject("Main Camera")
        go.tag = "MainCamera"
        go.transform.position = Engine.Vector3(0, 0, -10)
        local cam = go:AddComponent(Engine.Camera)
        cam.orthographic = true
        cam.orthographicSize = 6.4
        target = Engine.GameObject("Target")
        target:AddComponent(Engine.BoxCollider)
    )lua");
    // The centre of the screen, where the camera looks straight at the target. The touch is
    // injected first and the frame after it makes it visible to scripts.
    InputInjector::TouchBegin(0, 360, 640);
    Frames(1);
    // In its first frame a touch counts as pressed but not yet as held. The target's near face is
    // half a unit in front of z 0, hence -0.5. The target has a 3D collider and no 2D one, so both
    // 2D lookups give nil, and raycastHit keeps the record of the last 3D cast.
    Run(R"lua(
        local U = Game.InputUtils
        assert(U.OnPress(0) and not U.OnHeld(0) and not U.OnLift(0), "pressed")
        assert(U.GetTouchCount() == 1 and not U.OnPress(1), "one touch")
        local p = U.GetTouchPosition(0)
        assert(p.x == 360 and p.y == 640, "position")
        assert(U.GetTouchPosition(1).x == 0, "no second touch")
        assert(not U.OnUI(), "no UI")
        assert(Game.RayCastObject.RaycastMouse() == target, "under the finger")
        local ok, point = Game.RayCastObject.RaycastMousePoint()
        assert(ok and math.abs(point.z + 0.5) < 1e-4, "hit point")
        assert(Game.RayCastObject.raycastHit.collider.gameObject == target, "hit record")
        assert(Game.RayCastObject.Recast2DObject("Default") == nil, "no 2D collider")
        assert(Game.RayCastObject.Recast2DAllObjects("Default") == nil, "none, not an empty table")
        assert(Game.InputUtils.GetDeviceOrientation() == Engine.DeviceOrientation.Unknown, "orientation")
    )lua");
    // From (360, 640) to (380, 650), which the script reads as a delta of 20 and 10.
    InputInjector::TouchMove(0, 380, 650);
    Frames(1);
    Run(R"lua(
        local d = Game.InputUtils.GetTouchDeltaPosition(0)
        assert(Game.InputUtils.OnHeld(0) and d.x == 20 and d.y == 10, "held and moved")
        local t = Engine.Input.GetTouch(0)
        assert(t.phase == Engine.TouchPhase.Moved and t.fingerId == 0, "engine touch")
    )lua");
}

TEST_F(StageBindingTest, StageCameraCallbackAndVibration) {
    // The test keeps its own reference, so the list of played haptics can be read at the end.
    auto rec = std::make_shared<haptics::RecordingBackend>();
    haptics::Haptics::SetBackend(rec);
    // maxStage is raised from its default of 2 before the script asks for stage 3. The callback is
    // in place before the first frame, so the single change expected later also shows that the
    // initial placement is not reported.
    Run(R"lua(
        local go = Engine.GameObject("Main Camera")
        go.tag = "MainCamera"
        local cam = go:AddComponent(Engine.Camera)
        cam.orthographic = true
        stage = go:AddComponent(Game.GameStageCamera)
        assert(stage.stageWidth > 7.19 and stage.minStage == 1 and stage.maxStage == 2 and stage.EnableMove, "defaults")
        stage.maxStage = 3
        changes = {}
        stage.onChangeStage = function(s) changes[#changes + 1] = s end
    )lua");
    Frames(1);  // the camera's first frame places it at its stage
    // Success is asked for while vibration is on and failure after it was switched off. A
    // moveSpeed of 0 holds the tip still, which makes its position exact.
    Run(R"lua(
        stage:MoveToStage(3, 0.1)
        shop = Engine.GameObject("Shop"):AddComponent(Game.ShopStageCamera)
        shop.minX = -2
        shop.EnableMove = false
        local v = Game.VibrationController.Instance
        assert(v.vibrate, "on by default")
        v:HapticSuccess()
        v.vibrate = false
        v:HapticFailure()
        tip = Engine.GameObject("Tip"):AddComponent(Game.FingerMoveTip)
        tip.moveSpeed = 0
    )lua");
    // Gives the 0.1 move to stage 3 time to finish.
    Frames(12);
    Run(R"lua(
        assert(#changes == 1 and changes[1] == 3 and stage.curStage == 3, "one stage change to 3")
        assert(not shop.EnableMove and shop.minX == -2 and shop.maxX == 10, "shop fields")
        assert(tip.transform.localPosition.x == 186, "tip at the right end")
    )lua");
    // One entry: HapticSuccess reaches the backend as Warning, and the call made with vibrate off
    // does not reach it.
    EXPECT_EQ(rec->played, std::vector<haptics::HapticTypes>{haptics::HapticTypes::Warning});
}

}  // namespace
