-- One picture per screen of the game as a player meets it, for docs/game.md: written as
-- artifacts to <build>/artifacts/game/ (the test's folder is <build>/tests/drive). The
-- pictures are not compared; the run checks only that each screen came up.

local DIR = "../../artifacts/game/"
local function shot(name) Driver.Screenshot(DIR .. name .. ".png") end

Driver.Check(Driver.Until(function()
  local g = Driver.Game()
  return g ~= nil and g.GameMain ~= nil and g.GameMain.guide == "shown"
end, 900), "the first start's guide")
local G = Driver.Game().GameMain
Driver.Seconds(0.6)
shot("01-guide")
local drive = require("lib.repair_drive")
drive.gameMain()  -- taps the guide away
Driver.Seconds(0.6)
shot("02-menu")

G.StartRepair("chip")
local r = G.repair
Driver.TouchBegin(0, 360, 400) Driver.Frames(1) Driver.TouchEnd(0, 360, 560) Driver.Frames(1)
drive.untilStep(r, Game.PhoneChipModule.ModuleStep.PICKUP_STEP, "the chips")
Driver.Seconds(1)
shot("03-chip-repair")
G.LeaveRepair()

G.StartRepair("scan")
r = G.repair
Driver.Check(Driver.Until(function() return r.scanner ~= nil end, 600), "the scan's search")
Driver.Seconds(1)
do  -- the finger moves the scanner down the phone and finds both faults
  local cam, phone = Engine.Camera.main, r.phone.transform
  local function at(y) return cam:WorldToScreenPoint(phone:TransformPoint(Engine.Vector3(0, y, 0))) end
  local s = at(0.7)
  Driver.TouchBegin(0, s.x, s.y) Driver.Frames(1)
  for i = 1, 20 do
    s = at(0.7 - 1.4 * i / 20)
    Driver.TouchMove(0, s.x, s.y) Driver.Frames(1)
  end
  Driver.TouchEnd(0, s.x, s.y) Driver.Frames(2)
end
shot("04-scan")
G.LeaveRepair()

G.StartRepair("glassfilm")
Driver.Seconds(1)
shot("05-glass-film")
G.StartRepair("charge")
r = G.repair
Driver.Check(Driver.Until(function() return r.module.Step == Game.PhoneChargeModule.ModuleStep.TAP_STEP end, 600), "charging")
Driver.TouchBegin(0, 360, 640)
Driver.Check(Driver.Until(function() return G.repair == nil end, 1200), "charged")
Driver.TouchEnd(0)
Driver.Seconds(0.5)
shot("06-payoff")
Driver.Check(Driver.Until(function() return G.payoff == nil end, 600), "the payoff goes")
-- The menu opens from black.
Driver.Check(Driver.Until(function() return not Game.SceneFadeInOut.Instance.m_bOpen end, 300), "the menu is open")
Driver.Frames(1)
shot("07-menu-progress")

-- Screens over the menu have their own titles: no hint line, no walking figure.
local function overMenu(what)
  local npc = G.menuNpc
  Driver.Check(not G.menu.transform:Find("Hint").gameObject.activeInHierarchy
    and (npc == nil or npc:IsNull() or not npc.gameObject.activeInHierarchy), what .. ": no hint line, no walker")
end
G.OpenSettings()
Driver.Frames(2)
overMenu("settings")
shot("08-settings")
Driver.Game().require("Menu.Settings").Close()
G.OpenProfile()
Driver.Frames(2)
overMenu("profile")
shot("09-profile")
Driver.Game().require("Menu.Profile").Close(G)
