-- "Unlock" from the menu with the mouse, through the lock screen's own buttons: the lamp's
-- show (light dimmed, code fingerprints lit, then flashed 1.5 s apart in the code's order,
-- light back), delete and reset on the input slots, a wrong code (failure haptic, pad locked,
-- the show again), the right code (success haptic) and the lock screen's end. Then a code with
-- other characters than digits is refused with one error line.

local drive = require("lib.repair_drive")
local G = drive.gameMain()
-- This script builds its own stages: the menu's (and its walking NPC) goes first.
G.ClearStage()
Driver.Frames(1)
Engine.Input.pointerFamily = Engine.PointerFamily.Mouse
local hint = G.menu.transform:Find("Hint").gameObject:GetComponent(Engine.Text)
local FRAME = 1 / 60
local click, logCount, near = drive.click, drive.logCount, drive.checkNear

-- The menu button, with a seeded generator: the code is the same on every run.
Engine.Random.InitState(20)
local r = drive.startFromMenu(G, "UnlockButton", "Unlock")
local code = r.code
Driver.Check(#code == 4 and code:match("^%d+$") ~= nil, "a four-digit code: " .. code)

-- Each word's game time and the module's step when it comes.
local at, steps = {}, {}
local word = r.Word
r.Word = function(w)
  at[#at + 1] = Engine.Time.time
  steps[#steps + 1] = r.module.Step
  word(w)
end
local function untilWords(n, what)
  Driver.Check(Driver.Until(function() return #r.words >= n end, 2400), what .. ": " .. drive.joined(r.words))
end

local m = r.module
local light = r.stage.transform:Find("Light").gameObject:GetComponent(Engine.Light)
untilWords(1, "the lock screen faded in")
local Step = Game.CrackCodeModule.ModuleStep
Driver.Check(r.words[1] == "ReadyCrackCode" and steps[1] == Step.READY_STEP, "ReadyCrackCode")
local lock = m.m_crackCodeCanvas
local group = lock.canvasGroup
Driver.Check(group.alpha == 1 and not group.interactable, "the lock screen shows, locked")
Driver.Check(hint.text == "Watch the lamp...", "hint: " .. hint.text)

local cam = Engine.Camera.main
local function key(name)
  return cam:WorldToScreenPoint(lock.transform:Find(name).position)
end
local function digitKey(d) return key("numberbuttons/Button_" .. d) end
local function finger(d) return lock.transform:Find("fingerprints/Finger_" .. d).gameObject:GetComponent(Engine.Image) end
local function inCode(d) return code:find(tostring(d), 1, true) ~= nil end

-- The sweep: the light dims, the lamp comes in, the code's fingerprints light up under the
-- scrolling scan line and no other.
Driver.Seconds(2)
Driver.Check(m.Step == Step.SHOWFINGER_STEP, "the show runs")
near(light.intensity, 0.2, 1e-4, "the light is dimmed")
Driver.Check(m.m_handuv ~= nil and drive.near(m.m_handuv.transform.localPosition.x, 0), "the lamp hand is over the phone")
Driver.Check(lock.m_bScrollLine and lock.transform:Find("uvlineimage").gameObject:GetComponent(Engine.RawImage).enabled,
  "the scan line scrolls")
for d = 0, 9 do
  local f = finger(d)
  Driver.Check(f.enabled == inCode(d) and (not inCode(d) or f.color.a == 1), "fingerprint " .. d .. " lit only for the code")
end

-- The flash: each code fingerprint fades in 1.5 s after the one before; the words come 7 s
-- (4 x 1.5 + 1) after the flash began, the light back to 0.85 half a second later.
local function watchFlash()
  -- Each code fingerprint drops to alpha 0 when the flash begins, then fades in.
  local below, crossed = {}, {}
  local ok = Driver.Until(function()
    for i = 1, #code do
      local a = finger(code:sub(i, i)).color.a
      if a < 0.5 then below[i] = true elseif below[i] and not crossed[i] then crossed[i] = Engine.Time.time end
    end
    return crossed[#code] ~= nil
  end, 1200)
  Driver.Check(ok, "every code fingerprint flashed")
  for i = 2, #code do near(crossed[i] - crossed[i - 1], 1.5, 2 * FRAME + 1e-3, "flash " .. i .. " after flash " .. (i - 1)) end
  return crossed
end
local crossed = watchFlash()
untilWords(2, "the show ended")
Driver.Check(r.words[2] == "ShowFingersEnd", "ShowFingersEnd")
-- An out-quad fade of 0.5 s is at half its alpha after 0.146 s.
near(at[2] - crossed[1], 7 - 0.146, 3 * FRAME, "ShowFingersEnd after the flash began")
near(at[2] - at[1], 12, 3 * FRAME, "the whole show (0.5 + 4 + 0.5 + 7 s)")
untilWords(3, "the pad opened")
Driver.Check(r.words[3] == "ReadyInputNumbers" and steps[2] == Step.SHOWFINGER_STEP and steps[3] == Step.INPUTNUMBERS_STEP,
  "ReadyInputNumbers")
Driver.Seconds(0.6)
near(light.intensity, 0.85, 1e-4, "the light is back")
Driver.Check(group.interactable and lock:GetInputNumbers() == "----", "the pad takes input from empty slots")
Driver.Check(hint.text == "Type the code in the order it flashed", "hint: " .. hint.text)

-- Delete on empty slots does nothing; delete takes the last digit back; reset clears all.
click(key("DeleteButton"))
Driver.Check(m.m_inputidx == 0 and lock:GetInputNumbers() == "----", "delete with no digits does nothing")
click(digitKey(code:sub(1, 1)))
click(digitKey(code:sub(2, 2)))
Driver.Check(m.m_inputidx == 2 and lock:GetInputNumbers() == code:sub(1, 2) .. "--", "two digits typed")
click(key("DeleteButton"))
Driver.Check(m.m_inputidx == 1 and lock:GetInputNumbers() == code:sub(1, 1) .. "---", "delete: " .. lock:GetInputNumbers())
click(key("ResetButton"))
Driver.Check(m.m_inputidx == 0 and lock:GetInputNumbers() == "----", "reset clears the slots and the count")

-- A wrong code (the right digits backwards): the failure haptic, the pad locked.
local failures, successes = logCount("Haptics: failure"), logCount("Haptics: warning")
local wrong = code:reverse()
for i = 1, #wrong do click(digitKey(wrong:sub(i, i))) end
Driver.Check(r.words[4] == "NumberInputError", "NumberInputError: " .. drive.joined(r.words))
Driver.Check(logCount("Haptics: failure") == failures + 1 and logCount("Haptics: warning") == successes, "the failure haptic")
Driver.Check(not group.interactable, "the pad is locked after the last digit")
Driver.Check(hint.text == "Wrong code: watch again", "hint: " .. hint.text)
click(digitKey(code:sub(1, 1)))
Driver.Check(m.m_inputidx == 4, "a press on the locked pad is not taken")
-- The scripts show the fingerprints again: the slots are cleared at once, the count stays
-- until the pad opens again.
Driver.Check(lock:GetInputNumbers() == "----" and m.m_inputidx == 4, "the show again clears the slots, not the count")
watchFlash()
untilWords(6, "the second show ended")
Driver.Check(drive.joined(r.words, 5) == "ShowFingersEnd ReadyInputNumbers" and m.m_inputidx == 0, "the pad opens again")

-- The right code: the success haptic, and the payoff's; the scripts end the lock screen and
-- the repair.
for i = 1, #code do click(digitKey(code:sub(i, i))) end
Driver.Check(logCount("Haptics: warning") == successes + 2 and logCount("Haptics: failure") == failures + 1, "the success haptic")
Driver.Check(drive.joined(r.words) == "ReadyCrackCode ShowFingersEnd ReadyInputNumbers NumberInputError ShowFingersEnd "
  .. "ReadyInputNumbers NumberInputOK CrackCodeOK", "the words: " .. drive.joined(r.words))
Driver.Frames(1)
Driver.Check(lock:IsNull(), "the lock screen is gone")
Driver.Check(G.repair == nil and hint.text == "Repair done!", "back to the menu: " .. hint.text)

-- A code with other characters than digits (or none at all) is refused with one error line;
-- the lock screen stays as it was.
local placed = G.LoadRepairStage()
local bad = placed.phone:AddComponent(Game.CrackCodeModule)
local words = {}
bad:InitCallBack(function(w) words[#words + 1] = w end)
bad:ReadyCrackCode("Repair/ScreenCanvas.prefab", "Repair/LockScreen.prefab")
Driver.Check(Driver.Until(function() return words[1] == "ReadyCrackCode" end, 120), "the second lock screen is up")
for _, c in ipairs({"12a4", "", "4 2"}) do
  local line = "CrackCodeModule.ReadyShowFingers: the code '" .. c .. "' is not a string of digits"
  local before = logCount(line, true)
  bad:ReadyShowFingers(c, "Repair/UVHand.prefab")
  Driver.Frames(1)
  Driver.Check(logCount(line, true) == before + 1, "one error line for '" .. c .. "'")
end
Driver.Seconds(1)
Driver.Check(#words == 1 and bad.Step == 1 and bad.m_handuv == nil and bad.m_numbers == "", "nothing else happened")
Engine.Object.Destroy(placed.stage)
