-- The stage camera paged by a one-finger drag with injected touches, in the running client:
-- from stage 1 to stage 2, with exactly one onChangeStage call, with 2.

Driver.Check(Driver.Until(function()
  local g = Driver.Game()
  return g ~= nil and g.GameMain ~= nil
end, 900), "the game environment is up")

Engine.Input.pointerFamily = Engine.PointerFamily.Touch
-- The game's own stage (and its main camera) goes first.
Driver.Game().GameMain.ClearStage()
Driver.Frames(1)

-- An orthographic stage camera: 720 x 1280 screen, size 6.4, so 100 pixels are one unit.
local go = Engine.GameObject("StageCamera")
go.tag = "MainCamera"
go.transform.position = Engine.Vector3(0, 0, -10)
local cam = go:AddComponent(Engine.Camera)
cam.orthographic = true
cam.orthographicSize = 6.4
cam.depth = 100
local stage = go:AddComponent(Game.GameStageCamera)
local changes = {}
stage.onChangeStage = function(s) changes[#changes + 1] = s end
Driver.Frames(1)
Driver.Check(Engine.Camera.main == cam, "the stage camera is the main camera")
Driver.Check(stage.curStage == 1 and go.transform.position.x == 0, "at stage 1")

local y = Engine.Screen.height / 2

-- A drag that starts on the UI (the menu's title) is the UI's, not the camera's.
Driver.Check(Engine.GameObject.Find("UIRoot") ~= nil, "the launch UI is up")
local title = Driver.Game().GameMain.menu.transform:Find("Buttons/Title")
local uiY = Engine.GameObject.Find("UIRoot/UICamera"):GetComponent(Engine.Camera):WorldToScreenPoint(title.position).y
Driver.TouchBegin(0, 600, uiY)
Driver.Frames(1)
Driver.Check(Game.InputUtils.OnUI(), "the press landed on the UI")
Driver.TouchMove(0, 150, uiY)
Driver.Frames(2)
Driver.TouchEnd(0, 150, uiY)
Driver.Frames(20)
Driver.Check(go.transform.position.x == 0 and #changes == 0, "a drag over the UI did not move the camera")

-- With the UI put away: press on the right, drag 450 pixels to the left over three frames, lift.
Engine.GameObject.Find("UIRoot"):SetActive(false)
Driver.TouchBegin(0, 600, y)
Driver.Frames(1)
Driver.Check(not Game.InputUtils.OnUI() and Game.InputUtils.OnPress(0), "a press on the stage")
local x = 600
for _ = 1, 3 do
  x = x - 150
  Driver.TouchMove(0, x, y)
  Driver.Frames(1)
  local cx = go.transform.position.x
  Driver.Check(cx >= 0 and cx <= 7.2, "the camera stays between the stages: " .. cx)
end
Driver.Check(math.abs(go.transform.position.x - 4.5) < 1e-3, "the view followed the finger: " .. go.transform.position.x)
Driver.Check(#changes == 0, "no stage change while dragging")
Driver.TouchEnd(0, x, y)

Driver.Check(Driver.Until(function() return #changes > 0 end, 60), "the throw ended on a stage")
Driver.Frames(30)
Driver.Check(#changes == 1 and changes[1] == 2, "onChangeStage called once, with 2")
Driver.Check(stage.curStage == 2 and math.abs(go.transform.position.x - 7.2) < 1e-4, "at stage 2")
Driver.Check(#Driver.LogLines() > 0, "log lines are there")
local pressed = false
for _, line in ipairs(Driver.LogLines()) do
  if line == "Press on (600, " .. tostring(math.floor(y)) .. ", 0)" then pressed = true end
end
Driver.Check(pressed, "the press was logged")
