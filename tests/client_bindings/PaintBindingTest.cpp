// The painting kit as the Lua scripts use it.
#include <gtest/gtest.h>

#include "support/LuaFixture.h"
#include "support/StageTestSupport.h"

namespace {

using PaintBindingTest = luatest::LuaTestOn<stagetest::StageTest>;
}  // namespace

namespace {

// Counts changed texels through the Lua bindings. The white 32 by 16 surface has 512 texels, none
// of which differ from the white reference. A black stroke 4 texels wide across the full width
// changes 32 * 4 = 128 of them. Comparing alpha alone brings the count back to 0, because black
// and white here both have alpha 1. The two painters are checked for their fields and for refusing
// to paint without a decal.
TEST_F(PaintBindingTest, SurfacesCountersAndPainters) {
    Run(R"lua(
        local go = Engine.GameObject("Screen")
        local surface = go:AddComponent(Game.PaintSurface)
        surface.width = 32
        surface.height = 16
        local counter = go:AddComponent(Game.ChangeCounter)
        counter.referenceColor = Engine.Color(1, 1, 1, 1)
        counter.threshold = 0.1
        assert(counter.count == 0 and counter.total == 512, "a white surface matches white")
        surface:PaintStroke(Engine.Vector2(0, 0.5), Engine.Vector2(1, 0.5), Game.PaintBrush(4, 1, Engine.Color(0, 0, 0, 1)))
        assert(counter.count == 32 * 4, "a 4-texel stroke across: " .. counter.count)
        counter.channels = Game.ChangeChannels.Alpha
        assert(counter.count == 0, "alpha unchanged")
        counter.mask = nil
        local painter = go:AddComponent(Game.ScreenPainter)
        painter.size = 12
        painter.erase = true
        assert(painter.size == 12 and painter.erase and not painter.painting, "screen painter")
        local decal = go:AddComponent(Game.DecalPainter)
        assert(decal:Paint(Engine.Vector3(0, 0, 0)) == false, "no decal, no paint")
        assert(Game.ChangeReference.Initial == 2, "enumeration")
    )lua");
}

}  // namespace
