-- The cleaning modules' edges that matter, by touches on the sample stage: a finger that
-- goes down over UI does not spray (one over the screen does, and lifting stops it); after
-- "SparyScreenOK" the spray still follows the finger while CleanValue stays; a still finger
-- on the back paints nothing, a moving one does; after "CleanBackOK" scrubbing goes on with
-- dust and a heavy pulse; ScreenCleanEnd twice gives one clean screen and one "CleanEnd".

local drive = require("lib.repair_drive")
local G = drive.gameMain()
-- This script builds its own stages: the menu's (and its walking NPC) goes first.
G.ClearStage()
Driver.Frames(1)
local joined = drive.joined
local hintText = G.menu.transform:Find("Hint")

local function setup(class, screenUp)
  local placed = G.LoadRepairStage()
  if screenUp then placed.phone.transform.localEulerAngles = Engine.Vector3(-90, 0, 180) end
  local words = {}
  local module = placed.phone:AddComponent(class)
  module:InitCallBack(function(w) words[#words + 1] = w end)
  return {stage = placed.stage, phone = placed.phone, module = module, words = words, cam = Engine.Camera.main}
end
local function screenPoint(r, p) return r.cam:WorldToScreenPoint(p) end
local function untilStep(r, step, what)
  Driver.Check(Driver.Until(function() return r.module.Step == step end, 300), what .. ": " .. joined(r.words))
end
local function pulses()
  local n = 0
  for _, line in ipairs(Driver.LogLines()) do
    if line:find("Haptics: heavy impact", 1, true) then n = n + 1 end
  end
  return n
end
-- Drags finger 0 across the part in rows until `done()` (at most `passes` passes).
local function scrub(r, part, done, passes)
  local x0, y0, x1, y1 = drive.screenRect(r.cam, part)
  for _ = 1, passes or 4 do
    drive.dragRows(x0, y0, x1, y1, done)
    if done() then return true end
  end
  return false
end

-- The spray: over UI no, over the screen yes, lifted it stops.
local r = setup(Game.PhoneCleanModule, true)
local Step = Game.PhoneCleanModule.ModuleStep
r.module:ReadySparyPainter("Repair/SprayTool.prefab")
untilStep(r, Step.SPARY_STEP, "the spray is in")
local tool = r.stage.transform:Find("SprayTool(Clone)")
local spray = tool:GetComponentInChildren(Engine.ParticleSystem)
local animator = tool.gameObject:GetComponent(Engine.Animator)
local uiCamera = Engine.GameObject.Find("UIRoot/UICamera"):GetComponent(Engine.Camera)
local h = uiCamera:WorldToScreenPoint(hintText.position)
Driver.TouchBegin(0, h.x, h.y)
Driver.Frames(3)
Driver.Check(Game.InputUtils.OnUI() and not spray.isPlaying, "a finger down over the hint does not spray")
Driver.Check(not animator:GetCurrentAnimatorStateInfo(0):IsName("press"), "nor press the trigger")
Driver.TouchEnd(0)
Driver.Frames(1)
local screen = r.phone.transform:Find("Phone_screen")
local c = screenPoint(r, screen.position)
Driver.TouchBegin(0, c.x, c.y)
Driver.Frames(3)
Driver.Check(spray.isPlaying and animator:GetCurrentAnimatorStateInfo(0):IsName("press"), "over the screen it sprays")
Driver.Check(math.abs(tool.position.x - screen.position.x) < 0.02, "the tool follows the finger")
Driver.TouchEnd(0)
Driver.Frames(1)
Driver.Check(not spray.isPlaying and animator:GetCurrentAnimatorStateInfo(0):IsName("pine"), "lifting stops the spray")
Driver.Check(scrub(r, screen, function() return r.words[1] == "SparyScreenOK" end), "sprayed: " .. joined(r.words))
local kept = r.module.CleanValue
Driver.Check(r.module.Step == Step.SPARYOK_STEP and kept < 0.05, "spraying done: " .. kept)
Driver.TouchBegin(0, c.x, c.y)
Driver.Frames(2)
Driver.Check(spray.isPlaying, "the spray still starts with the finger")
Driver.TouchEnd(0)
Driver.Frames(1)
Driver.Check(not spray.isPlaying and r.module.CleanValue == kept and #r.words == 1, "and stops; CleanValue kept")
Engine.Object.Destroy(r.stage)
Driver.Frames(1)

-- The back: a still finger paints nothing; after "CleanBackOK" the dust and pulses go on.
r = setup(Game.BackCleanModule)
Step = Game.BackCleanModule.ModuleStep
r.module:ReadyCleanBack("Repair/Dirt.prefab")
Driver.Check(joined(r.words) == "CleanBackReady" and r.module.Step == Step.BACKREADY_STEP, "the dirt is on")
r.module:ReadyBackPainter("Repair/Brush.prefab")
untilStep(r, Step.BACK_STEP, "the brush is in")
local back = r.phone.transform:Find("Phone_back")
local counter = back:Find("Dirt(Clone)").gameObject:GetComponent(Game.ChangeCounter)
local before = counter.count
c = screenPoint(r, back.position)
Driver.TouchBegin(0, c.x, c.y)
Driver.Frames(1)
for _ = 1, 20 do
  Driver.TouchStay(0)
  Driver.Frames(1)
end
Driver.Check(counter.count == before, "a still finger paints nothing: " .. before .. " -> " .. counter.count)
local first = r.module.CleanValue
Driver.Check(first <= 1 and first > 0.9, "measured: " .. first)
Driver.TouchMove(0, c.x + 10, c.y)
Driver.Frames(2)
Driver.Check(counter.count < before and r.module.CleanValue < first, "a moving one does")
Driver.TouchEnd(0)
Driver.Frames(2)
local dust = r.stage.transform:Find("Brush(Clone)/Dust").gameObject:GetComponent(Engine.ParticleSystem)
Driver.Check(not dust.isPlaying, "the dust settles without progress")
Driver.Check(scrub(r, back, function() return r.words[2] == "CleanBackOK" end), "scrubbed: " .. joined(r.words))
Driver.Check(r.module.Step == Step.BACKOK_STEP, "clean enough")
Driver.Frames(2)
local mark, value = pulses(), r.module.CleanValue
Driver.Check(not dust.isPlaying, "the dust settled")
scrub(r, back, function() return dust.isPlaying end, 1)
Driver.Check(dust.isPlaying and pulses() == mark + 1 and r.module.CleanValue < value, "scrubbing goes on, with dust and a pulse")
r.module:CompleteBackClean()
Driver.Check(r.module.Step == Step.END_STEP, "the end step at once")
Driver.Frames(1)
Driver.Check(back:Find("Dirt(Clone)") == nil, "the dirt goes at once")
Driver.Check(Driver.Until(function() return r.words[3] == "CompleteBackClean" end, 120), "the brush left")
Driver.Frames(1)
Driver.Check(r.stage.transform:Find("Brush(Clone)") == nil and joined(r.words) == "CleanBackReady CleanBackOK CompleteBackClean",
  "and is gone: " .. joined(r.words))
Engine.Object.Destroy(r.stage)
Driver.Frames(1)

-- ScreenCleanEnd twice, and once more after the tool has gone.
r = setup(Game.ScreenCleanModule, true)
Step = Game.ScreenCleanModule.ModuleStep
screen = r.phone.transform:Find("Phone_screen")
r.module:ScreenCleanEnd("Repair/CleanScreen.prefab")
Driver.Frames(40)
Driver.Check(#r.words == 0, "without a tool ScreenCleanEnd does nothing")
r.module:ReadyCleanPainter("Repair/WipeTool.prefab")
untilStep(r, Step.CLEAN_STEP, "the cloth is in")
local dirty = screen:GetChild(0)
Driver.Check(dirty.name == "SprayLayer", "the dirty screen is the screen's first child")
r.module:ScreenCleanEnd("Repair/CleanScreen.prefab")
r.module:ScreenCleanEnd("Repair/CleanScreen.prefab")
Driver.Check(Driver.Until(function() return #r.words > 0 end, 120), "CleanEnd")
Driver.Frames(40)
r.module:ScreenCleanEnd("Repair/CleanScreen.prefab")
Driver.Frames(40)
local cleans = 0
for i = 0, screen.childCount - 1 do
  if screen:GetChild(i).name == "cleanscreen" then cleans = cleans + 1 end
end
Driver.Check(joined(r.words) == "CleanEnd" and cleans == 1, "one CleanEnd, one clean screen: " .. joined(r.words) .. " " .. cleans)
Driver.Check(screen:Find("SprayLayer") == nil and r.stage.transform:Find("WipeTool(Clone)") == nil, "the dirty screen and the tool went")
Driver.Check(r.module.Step == Step.CLEAN_STEP, "ScreenCleanEnd leaves the step alone")
