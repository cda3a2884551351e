-- The skeletal UI animation the charging screen shows: "Characters/Charging/Charging.prefab"
-- plays its looping "animation" on a canvas; its time scale speeds it up; track 0 takes
-- another animation (an unknown name warns and changes nothing); the tint colours the mesh.

Driver.Check(Driver.Until(function()
  local g = Driver.Game()
  return g ~= nil and g.GameMain ~= nil and g.GameMain.menu ~= nil
end, 900), "the game is up")

local abm = Game.AssetBundleManager.Instance
local template = abm:LoadAsset("Characters/Charging/Charging.prefab")
Driver.Check(template ~= nil, "the charging animation's template loads")
local layer = Engine.GameObject.Find("UIRoot/LaunchLayer")
local go = Engine.Object.Instantiate(template, layer.transform)
local sg = go:GetComponent(Engine.SkeletonGraphic)
Driver.Check(sg ~= nil and sg.valid, "a skeleton graphic with its data")
local state = sg.AnimationState
local entry = state:GetCurrent(0)
Driver.Check(entry ~= nil and entry.animationName == "animation" and entry.loop, "it loops \"animation\" on track 0")

Driver.Seconds(0.5)
local t1 = state:GetCurrent(0).trackTime
Driver.Check(t1 > 0.4 and t1 < 0.6, "it plays in game time: " .. t1)
sg.timeScale = 5
Driver.Seconds(0.2)
local t2 = state:GetCurrent(0).trackTime
Driver.Check(t2 - t1 > 0.9 and t2 - t1 < 1.1, "time scale 5 plays five times as fast: " .. (t2 - t1))
sg.timeScale = 1

-- The tint (the graphic's colour) and the skeleton's colour.
sg.color = Engine.Color(0, 1, 0, 1)
sg.Skeleton.color = Engine.Color(1, 1, 1, 0.5)
Driver.Check(sg.color.g == 1 and sg.Skeleton.color.a == 0.5, "tint colours")

-- Track 0 replaced; an unknown animation warns once and keeps what plays.
local before = #Driver.LogLines()
Driver.Check(state:SetAnimation(0, "nope", true) == nil, "an unknown animation gives nil")
Driver.Check(state:GetCurrent(0).animationName == "animation", "and changes nothing")
local warned = 0
for i, line in ipairs(Driver.LogLines()) do
  if i > before and line:find("no animation named 'nope'", 1, true) then warned = warned + 1 end
end
Driver.Check(warned == 1, "one warning: " .. warned)
state:ClearTrack(0)
state:SetAnimation(0, "animation", false)
Driver.Seconds(1.5)
Driver.Check(state:GetCurrent(0):IsComplete(), "a single pass completes")

-- The UI utility restarts track 0 with the name and loop given; an object without a skeletal
-- animation is left alone.
Game.UIUtils.PlaySkeletonUIAnimation(go, "animation", true)
local again = state:GetCurrent(0)
Driver.Check(again.animationName == "animation" and again.loop and again.trackTime == 0, "track 0 restarted, looping")
Game.UIUtils.PlaySkeletonUIAnimation(layer, "animation", true)
Engine.Object.Destroy(go)
Driver.Frames(1)
