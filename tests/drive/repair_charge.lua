-- "Charge" from the menu with the mouse. The start is a whole number from the engine's
-- seeded generator; alone the charge climbs at 1 %/s to 100 % with the animation at time
-- scale 1 and no haptic, its colour band turning orange at 20 and green at 80; the frame that
-- reaches 100 shows "100.0%" and ends the step; the cable leaves, then "ChargeOK", and the
-- cable goes with the stage. A second run with the button held climbs at 40 %/s, the
-- animation five times faster and a light haptic every frame.

local drive = require("lib.repair_drive")
local G = drive.gameMain()
Engine.Input.pointerFamily = Engine.PointerFamily.Mouse
local hint = G.menu.transform:Find("Hint").gameObject:GetComponent(Engine.Text)
local FRAME = 1 / 60
local Step = Game.PhoneChargeModule.ModuleStep
local logCount, near = drive.logCount, drive.checkNear

local BANDS = {{0xf0, 0x30, 0x2e}, {0xff, 0x8f, 0x29}, {0x02, 0xee, 0x04}}
local function bandOf(color)
  for i, b in ipairs(BANDS) do
    if drive.near(color.r, b[1] / 255) and drive.near(color.g, b[2] / 255) and drive.near(color.b, b[3] / 255) then return i end
  end
end

-- Starts a charge from the menu with `seed`; gives the running repair once "ReadyCharge" came.
local function start(seed)
  Driver.Check(G.repair == nil, "the menu is up")
  Engine.Random.InitState(seed)
  local expected = Engine.Random.Range(0, 19)
  Engine.Random.InitState(seed)
  local r = drive.startFromMenu(G, "ChargeButton", "Charge")
  Driver.Check(Driver.Until(function() return r.words[1] == "ReadyCharge" end, 120), "ReadyCharge: " .. drive.joined(r.words))
  local m = r.module
  Driver.Check(m.Step == Step.TAP_STEP and m.chargeSpeed == 40, "charging at the default speed")
  Driver.Check(hint.text == "Hold the screen to charge faster", "hint: " .. hint.text)
  near(m.m_chargingLine.transform.localPosition.y, -0.85, 1e-4, "the cable is plugged in")
  return r, m, expected
end

local function canvasParts(m)
  local canvas = m.m_chargeCanvas
  local t = canvas.transform
  return canvas, t:Find("valuetext_up").gameObject:GetComponent(Engine.Text), t:Find("chongdian").gameObject,
    t:Find("valuetext").gameObject, t:Find("dianchi").gameObject
end

-- Waits for the charge to reach 100; checks every frame on the way with `each(value)`.
-- Gives the game time it was reached.
local function untilFull(m, each)
  local canvas, running, anim = canvasParts(m)
  local reached
  Driver.Check(Driver.Until(function()
    local v = m.m_chargeValue
    if v >= 100 then
      Driver.Check(v == 100 and running.text == "100.0%" and m.Step == Step.END_STEP, "the last frame shows 100.0%: "
        .. running.text .. " " .. v)
      reached = Engine.Time.time
      return true
    end
    Driver.Check(running.text == string.format("%.1f%%", v), "the percentage shows " .. v .. ": " .. running.text)
    local band = bandOf(anim:GetComponent(Engine.SkeletonGraphic).color)
    Driver.Check(band == (v < 20 and 1 or v < 80 and 2 or 3), "band " .. tostring(band) .. " at " .. v)
    each(v)
    return false
  end, 7200), "the charge reached 100")
  return reached
end

-- Ends with the cable out of the way, "ChargeOK", the full battery, and the menu.
local function finish(r, m, reached)
  local _, running, anim, label, icon = canvasParts(m)
  local line = m.m_chargingLine
  Driver.Check(Driver.Until(function() return r.words[2] ~= nil end, 120), "ChargeOK")
  Driver.Check(drive.joined(r.words) == "ReadyCharge ChargeOK", "the words: " .. drive.joined(r.words))
  near(Engine.Time.time - reached, 0.5, 2 * FRAME, "ChargeOK after the cable left")
  Driver.Check(not running.gameObject.activeSelf and not anim.activeSelf and label.activeSelf and icon.activeSelf,
    "the full battery shows")
  Driver.Frames(1)
  Driver.Check(G.repair == nil and hint.text == "Repair done!", "done: " .. hint.text)
  drive.toMenu(G)
  Driver.Check(line:IsNull(), "the cable is gone")
end

-- Alone: 1 %/s from the seeded start.
local r, m, expected = start(11)
local first = m.m_chargeValue
Driver.Check(first == expected and first == math.floor(first) and first >= 0 and first <= 18,
  "the seeded whole start: " .. first .. " (" .. expected .. ")")
local canvas, running, anim = canvasParts(m)
Driver.Check(running.text == string.format("%d.0%%", first), "the start shows one decimal: " .. running.text)
local taps = logCount("Haptics: light impact")
local t0, v0 = Engine.Time.time, m.m_chargeValue
local seen = {}
local reached = untilFull(m, function(v)
  seen[bandOf(anim:GetComponent(Engine.SkeletonGraphic).color)] = true
  Driver.Check(canvas.chongDianTimeScale == 1 and anim:GetComponent(Engine.SkeletonGraphic).timeScale == 1, "time scale 1 alone")
  if Engine.Time.time > t0 then near((v - v0) / (Engine.Time.time - t0), 1, 1e-3, "1 %/s alone") end
end)
Driver.Check(seen[1] and seen[2] and seen[3], "every colour band was shown")
near(reached - t0, 100 - v0, 2 * FRAME, "100 % after " .. (100 - v0) .. " s")
Driver.Check(logCount("Haptics: light impact") == taps, "no haptic without a finger")
finish(r, m, reached)

-- Held: 40 %/s, time scale 5, a light tap every frame.
r, m = start(3)
canvas, running, anim = canvasParts(m)
Driver.MouseMove(360, 640)
Driver.MouseDown(0)
Driver.Frames(1)
taps = logCount("Haptics: light impact")
t0, v0 = Engine.Time.time, m.m_chargeValue
local frame0 = Engine.Time.frameCount
reached = untilFull(m, function(v)
  Driver.Check(canvas.chongDianTimeScale == 5 and anim:GetComponent(Engine.SkeletonGraphic).timeScale == 5, "time scale 5 while held")
  Driver.Check(logCount("Haptics: light impact") == taps + Engine.Time.frameCount - frame0,
    "a light haptic each frame held")
  if Engine.Time.time > t0 then near((v - v0) / (Engine.Time.time - t0), 40, 1e-2, "40 %/s while held") end
end)
near(reached - t0, (100 - v0) / 40, 2 * FRAME, "100 % after " .. (100 - v0) / 40 .. " s held")
Driver.Check(canvas.chongDianTimeScale == 1, "time scale 1 again at 100 %")
Driver.MouseUp(0)
finish(r, m, reached)
