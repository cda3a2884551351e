-- The sample game keeps its progress in an enciphered save: a finished repair is recorded,
-- the save reads back in a fresh load (as at the next launch), and a damaged save gives
-- fresh progress with one error line. The menu's repairs come from Configs/RepairList.xml.

local drive = require("lib.repair_drive")
local G = drive.gameMain()
local C = Game.ConfigUtils
local SAVE = "saves/progress.json"
local Progress = Driver.Game().require("GameProgress")

local rows = C.LoadXml("RepairList")
Driver.Check(rows ~= nil and #rows >= 2, "the repair table is there")
for i, row in ipairs(rows) do
  Driver.Check(G.REPAIR_LIST[i].kind == C.GetValue(row, "kind") and G.REPAIR_LIST[i].button == C.GetValue(row, "button"),
               "menu entry " .. i .. " comes from the table")
  Driver.Check(G.MenuButton(C.GetValue(row, "button")) ~= nil, "a button for " .. C.GetValue(row, "kind"))
end
local kinds = {}
Driver.Check(C.LoadXmlEx("RepairList", function(row) kinds[#kinds + 1] = C.GetValue(row, "kind") end), "LoadXmlEx")
Driver.Check(kinds[1] == "chip" and kinds[2] == "battery", "rows in order: " .. table.concat(kinds, ","))
-- The sample's name table fits NameUtils.
local name = Game.NameUtils.RandomName(1)
Driver.Check(type(name) == "string" and #name > 0, "a random name: " .. tostring(name))
Driver.Check(G.progress.finished.chip == nil and G.progress.settings.sound == true, "a first launch starts afresh")
Driver.Check(C.LoadJsonFile(SAVE, true) == nil, "no save yet")

-- Each finish shows its payoff; the next repair may start over it.
local function finish(kind)
  G.StartRepair(kind)
  Driver.Frames(2)
  Driver.Check(G.repair ~= nil and G.repair.kind == kind, kind .. " started")
  G.repair.Finish()
  Driver.Frames(1)
  Driver.Check(G.repair == nil and G.payoff ~= nil, kind .. " finished, its payoff shows")
end

finish("chip")
finish("chip")
finish("battery")
-- Escape ends the payoff at once: the menu.
Driver.KeyDown(Engine.KeyCode.Escape)
Driver.Frames(1)
Driver.KeyUp(Engine.KeyCode.Escape)
Driver.Frames(1)
Driver.Check(G.payoff == nil and G.menu.transform:Find("Buttons").gameObject.activeInHierarchy, "Escape: the menu")
local stored = C.LoadJsonFile(SAVE, false)
Driver.Check(stored ~= nil and not stored:find("chip") and stored:match("^[%w+/=]+$"), "the save is enciphered")
local text = C.LoadJsonFile(SAVE, true)
Driver.Check(text ~= nil and text:find('"chip":2', 1, true) and text:find('"battery":1', 1, true), "the save: " .. tostring(text))

-- The next launch reads it back.
local restored = Progress.Load()
Driver.Check(restored.finished.chip == 2 and restored.finished.battery == 1, "progress restored")
Driver.Check(restored.settings.vibration == true, "settings restored")
Progress.SetSetting(restored, "sound", false)
Driver.Check(Progress.Load().settings.sound == false, "a changed setting is kept")

-- A save that is not a progress record: it reads back as it was saved, the game starts afresh.
local damaged = "{\"finished\": {\"chip\": "
Driver.Check(C.SaveJsonFile(SAVE, damaged, false), "damage the save")
local fresh = Progress.Load()
Driver.Check(fresh.finished.chip == nil, "a damaged save gives fresh progress")
Driver.Check(C.LoadJsonFile(SAVE, true) == damaged, "the damaged save reads back as it was saved")
Progress.RecordFinished(fresh, "chip")
Driver.Check(Progress.Load().finished.chip == 1, "saving goes on afresh")
