-- "Scan" from the menu with the mouse: the scanner slides in (0.5 s), the focus light and the
-- scan line show while the scanner sweeps down to local y -1.5 and back (3 s); then the
-- scanner and the focus light are gone, the scan line is hidden, and "ScanOK" comes 3.5 s
-- after the start; then the player drags the scanner along the phone and finds the faults the
-- scan reported. (The line's fade is a material's: tests/client_repair.)

local drive = require("lib.repair_drive")
local G = drive.gameMain()
Engine.Input.pointerFamily = Engine.PointerFamily.Mouse
local hint = G.menu.transform:Find("Hint").gameObject:GetComponent(Engine.Text)
local FRAME = 1 / 60
local Step = Game.PhoneScanModule.ModuleStep
local near = drive.checkNear

local r = drive.startFromMenu(G, "ScanButton", "Scan")
local started = Engine.Time.time
local m = r.module
Driver.Check(hint.text == "Scanning the phone...", "hint: " .. hint.text)
local back = r.phone.transform:Find("Phone_back")
local scanner, focus, line = m.m_scanner, m.m_focuslight, m.m_scanline
Driver.Check(scanner.transform.parent == r.phone.transform and focus.transform.parent == back
  and line.transform.parent == back, "the scanner under the phone, the light and the line on the back")
Driver.Check(not focus.activeSelf and not line.activeSelf and m.Step == Step.START_STEP, "light and line hidden at first")

-- During the sweep: the scanner's lowest point.
local lowest, scanning = 1e9, false
Driver.Check(Driver.Until(function()
  if m.Step == Step.SCAN_STEP then
    scanning = true
    Driver.Check(focus.activeSelf and line.activeSelf, "the focus light and the scan line show")
    lowest = math.min(lowest, scanner.transform.localPosition.y)
  end
  if #r.words == 0 then return false end
  Driver.Check(not line.activeSelf, "the scan line is hidden at the end")
  return true
end, 600), "ScanOK")
Driver.Check(scanning, "the sweep ran")
near(lowest, -1.5, 0.01, "the scanner's lowest point")
Driver.Check(drive.joined(r.words) == "ScanOK", "the words: " .. drive.joined(r.words))
near(Engine.Time.time - started, 3.5, 2 * FRAME, "ScanOK after the slide and the sweep")
Driver.Frames(1)
Driver.Check(scanner:IsNull() and focus:IsNull(), "the scanner and the focus light are gone")

-- Then the player's scanner: dragged along the phone with the mouse, it finds each fault the
-- scan reported (a mark on the cover), and the repair ends.
local Scan = Driver.Game().require("Repairs.Scan")
Driver.Check(G.repair == r and r.scanner ~= nil, "the player's scanner is on the phone")
Driver.Check(hint.text == "The scan found 2 faults: move the scanner over the phone", "hint: " .. hint.text)
local phone = r.phone.transform
local cam = Engine.Camera.main
Driver.Check(Driver.Until(function() return cam.orthographicSize < 2 end, 300), "the camera comes close for the search")
Driver.Seconds(1)  -- the camera settles
local function at(y) return cam:WorldToScreenPoint(phone:TransformPoint(Engine.Vector3(0, y, 0))) end
local top, bottom = at(0.7), at(-0.7)
Driver.MouseMove(top.x, top.y)
Driver.Frames(1)
Driver.MouseDown(0)
Driver.Frames(1)
for i = 1, 40 do
  local s = at(0.7 - 1.4 * i / 40)
  Driver.MouseMove(s.x, s.y)
  Driver.Frames(1)
  if i % 10 == 0 then
    Driver.Frames(1)
    drive.checkNear(r.scanner.transform.localPosition.y, 0.7 - 1.4 * i / 40, 0.03, "the scanner follows the pointer")
  end
end
local below = at(-1.2)  -- past the phone's end
Driver.MouseMove(below.x, below.y)
Driver.Frames(2)
Driver.MouseUp(0)
Driver.Frames(1)
drive.checkNear(r.scanner.transform.localPosition.y, -Scan.RANGE, 1e-3, "the scanner stays on the phone")
for _, fault in ipairs(Scan.FAULTS) do
  Driver.Check(phone:Find("ScanMark_" .. fault.part) ~= nil, "found " .. fault.label)
end
Driver.Check(#r.found == #Scan.FAULTS and hint.text:find("Found", 1, true) == 1, "the hint names them: " .. hint.text)
-- A label beside each mark names the fault: on screen, near the mark's projected centre, and
-- not over it.
Driver.Frames(1)
local uiCamera = Engine.GameObject.Find("UIRoot/UICamera"):GetComponent(Engine.Camera)
local W, H = Engine.Screen.width, Engine.Screen.height
for _, fault in ipairs(Scan.FAULTS) do
  local label = G.menu.transform:Find("ScanLabel_" .. fault.part)
  Driver.Check(label ~= nil, "a label for " .. fault.label)
  local text = label:Find("Text").gameObject:GetComponent(Engine.Text)
  Driver.Check(text.text == fault.name, "the label names it: " .. text.text)
  local rect = label.gameObject:GetComponent(Engine.RectTransform)
  Driver.Check(rect.sizeDelta.x >= text.preferredWidth, "the name fits its label")
  local x0, y0, x1, y1 = 1e9, 1e9, -1e9, -1e9
  for _, c in pairs(rect:GetWorldCorners()) do
    local s = Engine.RectTransformUtility.WorldToScreenPoint(uiCamera, c)
    x0, y0, x1, y1 = math.min(x0, s.x), math.min(y0, s.y), math.max(x1, s.x), math.max(y1, s.y)
  end
  Driver.Check(x0 >= 0 and y0 >= 0 and x1 <= W and y1 <= H,
    string.format("the label is on screen: %.0f,%.0f..%.0f,%.0f", x0, y0, x1, y1))
  local mark = phone:Find("ScanMark_" .. fault.part)
  local m0, n0, m1, n1 = 1e9, 1e9, -1e9, -1e9
  for _, c in ipairs({{-0.5, -0.5}, {0.5, -0.5}, {-0.5, 0.5}, {0.5, 0.5}}) do
    local s = cam:WorldToScreenPoint(mark:TransformPoint(Engine.Vector3(c[1], c[2], 0)))
    m0, n0, m1, n1 = math.min(m0, s.x), math.min(n0, s.y), math.max(m1, s.x), math.max(n1, s.y)
  end
  local dx = math.max(x0 - m1, m0 - x1)
  local dy = math.max(y0 - n1, n0 - y1)
  local where = string.format("mark %.0f,%.0f..%.0f,%.0f, label %.0f,%.0f..%.0f,%.0f", m0, n0, m1, n1, x0, y0, x1, y1)
  Driver.Check(math.max(dx, dy) >= 0, "the label does not cover its mark: " .. where)
  Driver.Check((dx < 40 and dy < 0) or (dy < 40 and dx < 0), "the label is beside its mark: " .. where)
end
Driver.Check(Driver.Until(function() return G.repair == nil end, 300), "the repair ends")
Driver.Check(hint.text == "Repair done!" and G.lastRepair.result.note ~= nil, "back to the menu: " .. hint.text)
Driver.Check(drive.joined(r.words) == "ScanOK", "no other words: " .. drive.joined(r.words))
Driver.Frames(1)
for _, fault in ipairs(Scan.FAULTS) do
  Driver.Check(G.menu.transform:Find("ScanLabel_" .. fault.part) == nil, "the labels go with the repair")
end
