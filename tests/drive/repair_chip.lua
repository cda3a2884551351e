-- The chip repair played through touches only, on the sample stage: the swipe threshold,
-- the full run with three chips and its exact words and indices, ignored taps, the good
-- chips' row in the box for 1, 2 and 4 chips, and "ReadyPickUp" at once with bBackOff.

local drive = require("lib.repair_drive")
local G = drive.gameMain()
-- This script builds its own stages: the menu's (and its walking NPC) goes first.
G.ClearStage()
Driver.Frames(1)

local near, joined, find, tap, untilStep = drive.near, drive.joined, drive.find, drive.tap, drive.untilStep

-- A fresh stage and phone with a chip module; `words` collects every callback word.
local function setup(chips, bBackOff)
  local placed = G.LoadRepairStage()
  local phone = placed.phone
  for i = 4, #chips do  -- more chips than the phone has: copies of Chip3 beside it
    local c = Engine.Object.Instantiate(phone.transform:Find("Chip3").gameObject, phone.transform)
    c.name = chips[i]
    c.transform.localPosition = Engine.Vector3(-0.2, 0.2, -0.047)
  end
  local words = {}
  local module = phone:AddComponent(Game.PhoneChipModule)
  module:InitCallBack(function(w) words[#words + 1] = w end)
  module:ReadyPhoneChips(bBackOff, chips, "Textures/chip_good.png")
  return {stage = placed.stage, phone = phone, module = module, words = words, cam = Engine.Camera.main}
end
local function teardown(r)
  Engine.Object.Destroy(r.stage)
  Driver.Frames(1)
end
local function swipe(x, y0, y1)
  Driver.TouchBegin(0, x, y0)
  Driver.Frames(1)
  Driver.TouchMove(0, x, y1)
  Driver.Frames(1)
  Driver.TouchEnd(0, x, y1)
  Driver.Frames(1)
end
local Step = Game.PhoneChipModule.ModuleStep

-- The swipe: measured from the last touch start; 100 px up, down or sideways do nothing.
local r = setup({"Chip1", "Chip2", "Chip3"}, false)
Driver.Check(r.module.m_step == Step.BACKOFF_STEP and #r.words == 0, "ReadyPhoneChips(false) waits for the swipe")
for _, s in ipairs({{360, 300, 400}, {360, 500, 300}, {200, 400, 400}, {600, 400, 499}}) do
  swipe(s[1], s[2], s[3])
  Driver.Frames(5)
end
Driver.Check(r.module.m_step == Step.BACKOFF_STEP and #r.words == 0, "100 px, down and sideways swipes do nothing: " .. joined(r.words))
-- A tap on a chip while the cover is on is no swipe either.
tap(r, r.phone.transform:Find("Chip1").position)
Driver.Check(#r.words == 0, "a tap does not swipe")
swipe(360, 300, 401)
Driver.Check(joined(r.words) == "BackOffShow" and r.module.m_step == Step.WAIT_STEP, "101 px takes the cover off: " .. joined(r.words))
Driver.Check(Driver.Until(function() return #r.words == 2 end, 300) and r.words[2] == "BackOffOK", "BackOffOK once the cover is away")
local back = r.phone.transform:Find("Phone_back")
Driver.Check(near(back.localPosition.z, -0.4) and near(back.localPosition.y, 5), "the cover lifted, then moved away")

-- The full run.
local chipPos = {}
for i = 1, 3 do chipPos[i] = r.phone.transform:Find("Chip" .. i).position end
r.module:ReadyPickUp("Repair/Hand.prefab", "Repair/ChipBox.prefab")
untilStep(r, Step.PICKUP_STEP, "hand and box come in")
Driver.Check(joined(r.words, 3) == "1 ReadyPickUpOK", "first open chip, 1-based: " .. joined(r.words, 3))
local hand = find(r, "Hand(Clone)")
local box = find(r, "ChipBox(Clone)")
Driver.Check(hand ~= nil and box ~= nil, "the hand and the box are siblings of the phone")
Driver.Check(near(box.transform.localPosition.x, 0) and near(box.transform.localPosition.z, 3.2), "the box slid in")

-- Chip 2 first: boxed with its 0-based index, the first open chip is then 1.
local mark = #r.words
tap(r, chipPos[2])
Driver.Check(r.words[mark + 1] == "PickUpOK" and r.module.m_step == Step.WAIT_STEP, "chip 2 accepted")
tap(r, chipPos[1])  -- while the hand moves
untilStep(r, Step.PICKUP_STEP, "chip 2 boxed")
Driver.Check(joined(r.words, mark + 1) == "PickUpOK 1 1 ReadyPickUpOK", "a tap in WAIT_STEP is ignored: " .. joined(r.words, mark + 1))
local boxed = find(r, "ChipBox(Clone)/Chip2")
Driver.Check(boxed ~= nil and boxed:GetComponent(Engine.Rigidbody) ~= nil, "chip 2 lies in the box under physics")
Driver.Check(boxed:GetComponent(Engine.MeshCollider).convex, "with a convex mesh collider")
mark = #r.words
tap(r, boxed.transform.position)  -- an already boxed chip
Driver.Frames(5)
Driver.Check(#r.words == mark, "a boxed chip is ignored")
tap(r, chipPos[1])
untilStep(r, Step.PICKUP_STEP, "chip 1 boxed")
Driver.Check(joined(r.words, mark + 1) == "PickUpOK 0 3 ReadyPickUpOK", "chip 1: " .. joined(r.words, mark + 1))
mark = #r.words
tap(r, chipPos[3])
untilStep(r, Step.PICKBACK_STEP, "the good chips are shown")
Driver.Check(joined(r.words, mark + 1) == "PickUpOK 2 1 ReadyPickBack", "the last chip goes straight to the swap: " .. joined(r.words, mark + 1))
Driver.Check(r.phone.transform:Find("Chip1") == nil and find(r, "ChipBox(Clone)/Chip2") == nil, "the broken chips are gone")
local xs = {}
for i = 1, 3 do
  local good = find(r, "ChipBox(Clone)/Good_Chip" .. i)
  Driver.Check(good ~= nil and good.activeSelf and good.transform.childCount == 0, "Good_Chip" .. i .. " is in the box")
  xs[i] = good.transform.localPosition.x
end
Driver.Check(near(xs[1], -0.4) and near(xs[2], 0) and near(xs[3], 0.4), "three in a row: " .. table.concat(xs, ", "))

-- Good chip 3, then a tap on another chip's box, then its own box.
mark = #r.words
tap(r, find(r, "ChipBox(Clone)/Good_Chip3").transform.position)
untilStep(r, Step.PUTIN_STEP, "the hand holds good chip 3")
Driver.Check(joined(r.words, mark + 1) == "PickBackOK ReadyPutIn", "picked back: " .. joined(r.words, mark + 1))
mark = #r.words
tap(r, chipPos[1])  -- PutInBox1
Driver.Frames(5)
Driver.Check(#r.words == mark and r.module.m_step == Step.PUTIN_STEP, "another chip's put-in box is ignored")
tap(r, chipPos[3])
untilStep(r, Step.PICKBACK_STEP, "good chip 3 laid in")
Driver.Check(joined(r.words, mark + 1) == "PutInOK 1 ReadyPickBack", "laid in: " .. joined(r.words, mark + 1))
local laid = r.phone.transform:Find("Good_Chip3")
Driver.Check(laid ~= nil and near((laid.position - chipPos[3]).magnitude, 0, 1e-3), "good chip 3 lies in the broken one's place")
Driver.Frames(1)  -- destruction takes effect at the end of the frame
Driver.Check(r.phone.transform:Find("PutInBox3") == nil, "its put-in box is gone")
mark = #r.words
tap(r, laid.position)  -- a good chip already laid in
Driver.Frames(5)
Driver.Check(#r.words == mark, "a laid-in chip is ignored")
for _, i in ipairs({1, 2}) do
  tap(r, find(r, "ChipBox(Clone)/Good_Chip" .. i).transform.position)
  untilStep(r, Step.PUTIN_STEP, "holding good chip " .. i)
  tap(r, chipPos[i])
  Driver.Check(Driver.Until(function()
    return r.words[#r.words] == "ReadyPickBack" or r.words[#r.words] == "PutInShowOK"
  end, 900), "good chip " .. i .. " laid in")
end
Driver.Check(joined(r.words, mark + 1) == "PickBackOK ReadyPutIn PutInOK 2 ReadyPickBack PickBackOK ReadyPutIn PutInOK PutInShowOK",
  "the last two: " .. joined(r.words, mark + 1))
Driver.Check(r.module.m_step == Step.WAIT_STEP, "the module waits for the scripts")
mark = #r.words
r.module:PutBackShell(G.BACK_LOCAL_POSITION)
Driver.Check(Driver.Until(function() return r.words[#r.words] == "PutBackShellOK" end, 300), "the cover came back")
Driver.Check(near(back.localPosition.y, 0) and near(back.localPosition.z, -0.07), "in its place")
Driver.Check(#r.words == mark + 1 and r.module.m_step == Step.WAIT_STEP, "PutBackShell leaves the step alone")
Driver.Check(joined(r.words) == "BackOffShow BackOffOK 1 ReadyPickUpOK PickUpOK 1 1 ReadyPickUpOK PickUpOK 0 3 ReadyPickUpOK "
  .. "PickUpOK 2 1 ReadyPickBack PickBackOK ReadyPutIn PutInOK 1 ReadyPickBack PickBackOK ReadyPutIn PutInOK 2 ReadyPickBack "
  .. "PickBackOK ReadyPutIn PutInOK PutInShowOK PutBackShellOK", "the whole run")
-- Destroying the module destroys its copies.
Engine.Object.Destroy(r.module)
Driver.Frames(1)
Driver.Check(find(r, "Hand(Clone)") == nil and find(r, "ChipBox(Clone)") == nil,
  "the hand and the box went with the module")
teardown(r)

-- The good chips' row for 1, 2 and 4 chips, with the cover already off.
for _, case in ipairs({{{"Chip1"}, {0}}, {{"Chip1", "Chip2"}, {-0.6, 0}}, {{"Chip1", "Chip2", "Chip3", "Chip4"}, {-0.3, 0, 0.3, 0.6}}}) do
  local names, want = case[1], case[2]
  r = setup(names, true)
  Driver.Check(joined(r.words) == "ReadyPickUp" and r.module.m_step == Step.WAIT_STEP, "bBackOff true: ReadyPickUp at once")
  r.module:ReadyPickUp("Repair/Hand.prefab", "Repair/ChipBox.prefab")
  for i, name in ipairs(names) do
    untilStep(r, Step.PICKUP_STEP, #names .. " chips: ready for " .. name)
    tap(r, r.phone.transform:Find(name).position)
    Driver.Check(r.module.m_step == Step.WAIT_STEP, #names .. " chips: " .. name .. " accepted")
  end
  untilStep(r, Step.PICKBACK_STEP, #names .. " chips swapped")
  for i, name in ipairs(names) do
    local x = find(r, "ChipBox(Clone)/Good_" .. name).transform.localPosition.x
    Driver.Check(near(x, want[i]), #names .. " chips: Good_" .. name .. " at " .. x)
  end
  teardown(r)
end

-- A missing chip name: one error line naming the module, the operation and the name.
r = setup({"Chip1", "ChipX"}, false)
Driver.Check(r.module.m_step == Step.START_STEP and #r.words == 0, "a missing chip leaves the module in START_STEP")
local errors = 0
for _, line in ipairs(Driver.LogLines()) do
  if line == "PhoneChipModule.ReadyPhoneChips: missing child 'ChipX'" then errors = errors + 1 end
end
Driver.Check(errors == 1, "one error line names the missing chip")
r.module:ReadyPickUp("Repair/NoHand.prefab", "Repair/ChipBox.prefab")
Driver.Frames(40)
Driver.Check(r.module.m_step == Step.START_STEP and #r.words == 0, "a missing hand template changes nothing")
local seen = false
for _, line in ipairs(Driver.LogLines()) do
  if line == "PhoneChipModule.ReadyPickUp: missing template 'Repair/NoHand.prefab'" then seen = true end
end
Driver.Check(seen, "the missing template is named")
teardown(r)
