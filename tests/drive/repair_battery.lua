-- The battery repair played through touches only, on the sample stage: the full run with its
-- exact words (no indices), the damaged battery laid in the box (its smoke and power effects
-- gone), an early tap on the put-in box ignored, and bBackOff true (no cover move, no effects).

local drive = require("lib.repair_drive")
local G = drive.gameMain()
-- This script builds its own stages: the menu's (and its walking NPC) goes first.
G.ClearStage()
Driver.Frames(1)
local Step = Game.PhoneBatteryModule.ModuleStep

local near, joined, find, tap, untilStep = drive.near, drive.joined, drive.find, drive.tap, drive.untilStep

local function setup(bBackOff)
  local placed = G.LoadRepairStage()
  local words = {}
  local module = placed.phone:AddComponent(Game.PhoneBatteryModule)
  module:InitCallBack(function(w) words[#words + 1] = w end)
  module:ReadyPhoneBattery(bBackOff, "Repair/Smoke.prefab", "Repair/Power.prefab")
  return {stage = placed.stage, phone = placed.phone, module = module, words = words, cam = Engine.Camera.main}
end

-- The full run, ReadyBattery after the cover came off.
local r = setup(false)
Driver.Check(r.module.m_step == Step.BACKOFF_STEP and #r.words == 0, "waiting for the swipe")
local battery = r.phone.transform:Find("Phone_battery")
local place = battery.position
Driver.TouchBegin(0, 360, 300)
Driver.Frames(1)
Driver.TouchEnd(0, 360, 401)
Driver.Frames(1)
Driver.Check(joined(r.words) == "BackOffShow" and r.module.m_step == Step.WAIT_STEP, "the swipe was accepted")
Driver.Check(Driver.Until(function() return r.words[#r.words] == "BackOffOK" end, 300), "the cover is away")
local smoke = battery:Find("Smoke(Clone)")
local power = battery:Find("Power(Clone)")
Driver.Check(smoke ~= nil and power ~= nil, "smoke and power rise from the battery")
Driver.Check(near(smoke.localPosition.z, -0.1) and near(power.localPosition.z, -0.1), "just above it")
r.module:ReadyBattery("Textures/battery_damage.png")
local good = find(r, "Good_battery")
Driver.Check(good ~= nil and not good.activeSelf, "the good battery waits inactive")
Driver.Check(battery.gameObject:GetComponent(Engine.MeshCollider) ~= nil, "the battery has a mesh collider")
r.module:ReadyPickUp("Repair/Hand.prefab", "Repair/BatteryBox.prefab")
untilStep(r, Step.PICKUP_STEP, "hand and box in")
good = find(r, "BatteryBox(Clone)/Good_battery")
Driver.Check(good ~= nil and good.activeSelf, "the good battery lies in the box")
Driver.Check(good.transform:Find("Smoke(Clone)") ~= nil, "copied after the cover came off, it carries the effects too")
tap(r, good.transform.position)  -- not yet: the damaged one first
Driver.Frames(5)
Driver.Check(r.module.m_step == Step.PICKUP_STEP, "the good battery is not taken before the damaged one")
local mark = #r.words
tap(r, place)
Driver.Check(r.words[mark + 1] == "PickUpOK" and r.module.m_step == Step.WAIT_STEP, "the damaged battery was tapped")
local putIn = find(r, "PutInBox")
Driver.Check(putIn ~= nil and near((putIn.transform.position - place).magnitude, 0), "the put-in box marks its place")
tap(r, place)  -- the put-in box, while the hand moves
untilStep(r, Step.PICKBACK_STEP, "the damaged battery is in the box")
Driver.Check(joined(r.words, mark + 1) == "PickUpOK ReadyPickBack", "no index is sent: " .. joined(r.words, mark + 1))
Driver.Frames(1)
Driver.Check(r.phone.transform:Find("Phone_battery") == nil, "the damaged battery left the phone")
local boxed = find(r, "BatteryBox(Clone)/Phone_battery")
Driver.Check(boxed ~= nil and boxed.transform:Find("Smoke(Clone)") == nil and boxed.transform:Find("Power(Clone)") == nil,
  "it lies in the box, its smoke and sparks gone")
local goodAt = find(r, "BatteryBox(Clone)/Good_battery").transform.position
Driver.Check((boxed.transform.position - goodAt).magnitude > 0.4, "beside the good one")
mark = #r.words
tap(r, place)  -- the put-in box before the good battery is held
Driver.Frames(5)
Driver.Check(#r.words == mark and r.module.m_step == Step.PICKBACK_STEP, "an early tap on the put-in box is ignored")
tap(r, good.transform.position)
untilStep(r, Step.PUTIN_STEP, "the hand holds the good battery")
tap(r, place)
Driver.Check(Driver.Until(function() return r.words[#r.words] == "PutInShowOK" end, 900), "laid in: " .. joined(r.words))
Driver.Check(joined(r.words, mark + 1) == "PickBackOK ReadyPutIn PutInOK PutInShowOK", "the last words: " .. joined(r.words, mark + 1))
Driver.Check(good.transform.parent == r.phone.transform and near((good.transform.position - place).magnitude, 0),
  "the good battery lies in the damaged one's place")
r.module:PutBackShell(G.BACK_LOCAL_POSITION)
Driver.Check(Driver.Until(function() return r.words[#r.words] == "PutBackShellOK" end, 300), "the cover came back")
Driver.Check(joined(r.words) == "BackOffShow BackOffOK ReadyPickUpOK PickUpOK ReadyPickBack PickBackOK ReadyPutIn PutInOK PutInShowOK PutBackShellOK",
  "the whole run: " .. joined(r.words))
Engine.Object.Destroy(r.module)
Driver.Frames(1)
Driver.Check(find(r, "Hand(Clone)") == nil and find(r, "BatteryBox(Clone)") == nil and find(r, "PutInBox") == nil,
  "the hand, the box and the put-in box went with the module")
Engine.Object.Destroy(r.stage)
Driver.Frames(1)

-- bBackOff true: "ReadyPickUp" at once; the cover never moves and no effect shows.
r = setup(true)
Driver.Check(joined(r.words) == "ReadyPickUp" and r.module.m_step == Step.WAIT_STEP, "ReadyPickUp at once")
r.module:ReadyBattery("Textures/battery_damage.png")
r.module:ReadyPickUp("Repair/Hand.prefab", "Repair/BatteryBox.prefab")
untilStep(r, Step.PICKUP_STEP, "ready to pick up")
local back = r.phone.transform:Find("Phone_back")
Driver.Check(near(back.localPosition.y, 0) and near(back.localPosition.z, -0.07), "the cover did not move")
Driver.Check(r.phone.transform:Find("Phone_battery/Smoke(Clone)") == nil, "no smoke")
Driver.Check(find(r, "BatteryBox(Clone)/Good_battery/Smoke(Clone)") == nil, "and none on the good battery")
Engine.Object.Destroy(r.stage)
Driver.Frames(1)

-- ReadyPickUp before ReadyBattery: one error line, the module stays in its step.
r = setup(true)
r.module:ReadyPickUp("Repair/Hand.prefab", "Repair/BatteryBox.prefab")
Driver.Frames(40)
Driver.Check(r.module.m_step == Step.WAIT_STEP and find(r, "Hand(Clone)") == nil, "nothing came in")
local n = 0
for _, line in ipairs(Driver.LogLines()) do
  if line == "PhoneBatteryModule.ReadyPickUp: missing object 'Good_battery'" then n = n + 1 end
end
Driver.Check(n == 1, "one error line names the missing good battery")
