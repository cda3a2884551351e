-- "Scan" from the menu with the mouse: the scanner slides in (0.5 s), the focus light and the
-- scan line show while the scanner sweeps down to local y -1.5 and back (3 s); then the
-- scanner and the focus light are gone, the scan line is hidden, and "ScanOK" comes 3.5 s
-- after the start. (The line's fade is a material's: tests/client_repair.)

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
Driver.Check(G.repair == nil and hint.text == "Repair done!", "back to the menu: " .. hint.text)
