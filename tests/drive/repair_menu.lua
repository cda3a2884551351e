-- The sample game's repair menu: "Chip repair" played through touches, then "Battery
-- repair" with the mouse (as in the window), from the button to the last word, with a hint
-- per word, and back to the menu each time. The hand's clips carry timed events: each grab
-- puffs dust and each release sparkles at the palm, while the clip plays.

local drive = require("lib.repair_drive")
local G = drive.gameMain()
local uiCamera = Engine.GameObject.Find("UIRoot/UICamera"):GetComponent(Engine.Camera)
local buttons = G.menu.transform:Find("Buttons")
local hint = G.menu.transform:Find("Hint").gameObject:GetComponent(Engine.Text)

local mouse = false
local function down(x, y)
  if mouse then Driver.MouseMove(x, y) Driver.Frames(1) Driver.MouseDown(0) else Driver.TouchBegin(0, x, y) end
  Driver.Frames(1)
end
local function up(x, y)
  if mouse then Driver.MouseMove(x, y) Driver.Frames(1) Driver.MouseUp(0) else Driver.TouchEnd(0, x, y) end
  Driver.Frames(1)
end
local function touch(s)
  down(s.x, s.y)
  up(s.x, s.y)
end
local function worldTap(p) touch(Engine.Camera.main:WorldToScreenPoint(p)) end

local function press(name, label)
  Driver.Check(buttons.gameObject.activeInHierarchy, "the menu is up")
  local b = G.MenuButton(name)
  Driver.Check(b:Find("Text").gameObject:GetComponent(Engine.Text).text == label, "the button reads " .. label)
  touch(uiCamera:WorldToScreenPoint(b.position))
  Driver.Frames(1)
  Driver.Check(G.repair ~= nil and G.repair.kind ~= nil, label .. " started")
  Driver.Check(not buttons.gameObject.activeInHierarchy, "the menu buttons are put away")
  Driver.Check(hint.text == "Swipe up to take the cover off", "hint: " .. hint.text)
end

-- Plays until the menu is back: each interactive step gets the touch it asks for.
local moments  -- per clip event: its word and the hand's state when it came
local function play(targets, hints, menuHint)
  local module = G.repair.module
  local r = G.repair
  local seen = {}
  moments = {}
  down(360, 400)
  up(360, 560)
  local ok = Driver.Until(function()
    local n = r.clipWords and #r.clipWords or 0
    if n > #moments then
      local hand = r.stage.transform:Find("Hand(Clone)")
      local info = hand and hand.gameObject:GetComponent(Engine.Animator):GetCurrentAnimatorStateInfo(0)
      local state = info and (info:IsName("grab") and "grab" or info:IsName("release") and "release") or "?"
      local fx = r.effects[n]
      local p = hand and hand:Find("Palm").position
      local at = p and (fx.at - p).magnitude < 0.05 and not fx.object:IsNull() and "palm" or "elsewhere"
      moments[#moments + 1] = r.clipWords[n] .. "@" .. state .. "@" .. at
    end
    if G.repair == nil then return true end
    local step = module.m_step
    if step >= 3 and step <= 5 then
      seen[hint.text] = true
      local p = targets[step]()
      if p then worldTap(p) end
    end
    return false
  end, 3000)
  Driver.Check(ok, "the repair ended")
  for _, h in ipairs(hints) do Driver.Check(seen[h], "hint shown: " .. h) end
  Driver.Frames(1)
  drive.toMenu(G)
  -- The menu's line invites the next repair not finished yet.
  Driver.Check(buttons.gameObject.activeInHierarchy and hint.text == menuHint, "back to the menu: " .. hint.text)
  Driver.Check(Engine.GameObject.Find("RepairStage(Clone)/Hand(Clone)") == nil, "the repair's stage went, with the hand")
  return table.concat(G.lastRepair.words, " ")
end

-- Chips: the broken ones in order, each good one then its place.
press("ChipButton", "Chip repair")
local phone = G.repair.phone.transform
local stage = G.repair.stage.transform
local places = {}
for i = 1, 3 do places[i] = phone:Find("Chip" .. i).position end
local held
local words = play({
  [3] = function()
    for i = 1, 3 do
      local t = phone:Find("Chip" .. i)
      if t then return t.position end
    end
  end,
  [4] = function()
    for i = 1, 3 do
      local t = stage:Find("ChipBox(Clone)/Good_Chip" .. i)
      if t then held = i return t.position end
    end
  end,
  [5] = function() return places[held] end,
}, {"Tap a broken chip", "Tap a good chip in the box", "Tap the chip's place on the board"}, "Next: Battery repair")
Driver.Check(words == "BackOffShow BackOffOK 1 ReadyPickUpOK PickUpOK 0 2 ReadyPickUpOK PickUpOK 1 3 ReadyPickUpOK "
  .. "PickUpOK 2 1 ReadyPickBack PickBackOK ReadyPutIn PutInOK 2 ReadyPickBack PickBackOK ReadyPutIn PutInOK 3 ReadyPickBack "
  .. "PickBackOK ReadyPutIn PutInOK PutInShowOK PutBackShellOK", "the chip run from the menu: " .. words)
local function grips() return table.concat(moments, " ") end
local grip, laid = "HandGrip@grab@palm", "HandLaid@release@palm"
Driver.Check(grips() == table.concat({grip, grip, grip, grip, laid, grip, laid, grip, laid}, " "),
  "a puff as each broken chip and each good one is grabbed, a sparkle as each good one is laid: " .. grips())

-- The battery, with the mouse: the damaged one, the good one in the box, its place.
mouse = true
Engine.Input.pointerFamily = Engine.PointerFamily.Mouse
press("BatteryButton", "Battery repair")
phone = G.repair.phone.transform
stage = G.repair.stage.transform
local place = phone:Find("Phone_battery").position
words = play({
  [3] = function() return place end,
  [4] = function() return stage:Find("BatteryBox(Clone)/Good_battery").position end,
  [5] = function() return place end,
}, {"Tap the damaged battery", "Tap the good battery in the box", "Tap the battery's place"}, "Next: Screen cleaning")
Driver.Check(words == "BackOffShow BackOffOK ReadyPickUpOK PickUpOK ReadyPickBack PickBackOK ReadyPutIn PutInOK PutInShowOK PutBackShellOK",
  "the battery run from the menu: " .. words)
-- A second repair's hand: the events are on the clips once (no doubled effects).
Driver.Check(grips() == table.concat({grip, laid, grip, laid}, " "), "the battery's hand, once per clip event: " .. grips())
