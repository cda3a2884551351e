-- Run twice on one data folder (tests/drive/CMakeLists.txt): the first launch finishes a chip
-- repair, the second finds it in the progress GameMain read from the save at its start, and on
-- the menu: the chip button's "Done", its stars and the coins; and the name the shop's worker got
-- at the first visit of the profile (from the name table) is the name it has again.
Driver.Check(Driver.Until(function()
  local g = Driver.Game()
  return g ~= nil and g.GameMain ~= nil and g.GameMain.menu ~= nil
end, 900), "the game is up")
local G = Driver.Game().GameMain
local saved = Game.ConfigUtils.LoadJsonFile("saves/progress.json", true)
if saved == nil then
  Driver.Check(G.progress.finished.chip == nil, "first launch: nothing finished yet")
  G.StartRepair("chip")
  Driver.Frames(2)
  G.repair.Finish()
  Driver.Frames(1)
  Driver.Check(Game.ConfigUtils.LoadJsonFile("saves/progress.json", true) ~= nil, "first launch: progress saved")
  G.OpenProfile()
  Driver.Frames(1)
  local name = G.progress.worker
  Driver.Check(type(name) == "string" and #name >= 4, "first launch: the worker is named: " .. tostring(name))
  local title = G.menu.transform:Find("Profile/Top/Title").gameObject:GetComponent(Engine.Text).text
  Driver.Check(title:sub(-#name) == name, "first launch: the profile shows the name: " .. title)
  -- For the second launch to compare with what it reads from the save.
  Engine.PlayerPrefs.SetString("Test-Worker", name)
  Engine.PlayerPrefs.Save()
else
  Driver.Check(G.progress.finished.chip == 1, "second launch: the finished repair was restored")
  local before = Engine.PlayerPrefs.GetString("Test-Worker", "")
  Driver.Check(G.progress.worker == before, "second launch: the worker's name from the save: " .. tostring(G.progress.worker))
  G.OpenProfile()
  Driver.Frames(1)
  local title = G.menu.transform:Find("Profile/Top/Title").gameObject:GetComponent(Engine.Text).text
  Driver.Check(title:sub(-#before) == before, "second launch: the profile shows it: " .. title)
  Driver.KeyDown(Engine.KeyCode.Escape)
  Driver.Frames(1)
  Driver.KeyUp(Engine.KeyCode.Escape)
  Driver.Frames(1)
  Driver.Frames(1)
  local chip = G.MenuButton("ChipButton")
  Driver.Check(chip:Find("Done").gameObject.activeInHierarchy, "second launch: the chip repair shows Done")
  Driver.Check(not G.MenuButton("BatteryButton"):Find("Done").gameObject.activeSelf, "second launch: the battery does not")
  Driver.Check(chip:Find("Stars").gameObject:GetComponent(Engine.Text).text == "\u{2605}\u{2605}\u{2605}", "second launch: its stars")
  Driver.Check(G.menu.transform:Find("Buttons/Coins").gameObject:GetComponent(Engine.Text).text == "Coins: 30", "second launch: the coins")
end
