-- Run twice on one data folder (tests/drive/CMakeLists.txt): the first launch finishes a chip
-- repair, the second finds it in the progress GameMain read from the save at its start, and on
-- the menu: the chip button's "Done", its stars and the coins.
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
else
  Driver.Check(G.progress.finished.chip == 1, "second launch: the finished repair was restored")
  Driver.Frames(1)
  local chip = G.MenuButton("ChipButton")
  Driver.Check(chip:Find("Done").gameObject.activeInHierarchy, "second launch: the chip repair shows Done")
  Driver.Check(not G.MenuButton("BatteryButton"):Find("Done").gameObject.activeSelf, "second launch: the battery does not")
  Driver.Check(chip:Find("Stars").gameObject:GetComponent(Engine.Text).text == "\u{2605}\u{2605}\u{2605}", "second launch: its stars")
  Driver.Check(G.menu.transform:Find("Buttons/Coins").gameObject:GetComponent(Engine.Text).text == "Coins: 30", "second launch: the coins")
end
