-- The sample game as a player meets it: a repair left midway by its back button and by
-- Escape (no words after, nothing recorded, its stage and tools gone); a repair finished
-- (its "Done" shows on the menu with its stars, the coins grow, the payoff comes and goes);
-- the camera frames the phone; the loading screen is gone; buttons give press feedback.

local drive = require("lib.repair_drive")
local G = drive.gameMain()
local uiCamera = Engine.GameObject.Find("UIRoot/UICamera"):GetComponent(Engine.Camera)
local uiTap = drive.uiTap
local function coins() return G.menu.transform:Find("Buttons/Coins").gameObject:GetComponent(Engine.Text).text end

Driver.Check(Engine.GameObject.Find("UIRoot/LaunchLayer/UILoading(Clone)/ContentRoot") == nil, "the loading screen is gone")
local back = G.menu.transform:Find("BackButton")
Driver.Check(back ~= nil and not back.gameObject.activeInHierarchy, "no back button on the menu")
Driver.Check(coins() == "Coins: 0", "no coins yet: " .. coins())
local hintLine = G.menu.transform:Find("Hint")
local function hintText() return hintLine.gameObject:GetComponent(Engine.Text).text end
-- The menu's walking figure, shown on the menu alone.
local function walkerShown()
  local npc = G.menuNpc
  return npc ~= nil and not npc:IsNull() and npc.gameObject.activeInHierarchy
end
Driver.Check(walkerShown(), "the walker is on the menu")

-- Leaving: by the button (chip repair, once the hand is in) and by Escape (screen cleaning,
-- while the cloth wipes).
local leaves = {
  {kind = "chip", button = "ChipButton", label = "Chip repair", how = "button",
   ready = function(r)
     Driver.TouchBegin(0, 360, 400) Driver.Frames(1) Driver.TouchEnd(0, 360, 560) Driver.Frames(1)
     drive.untilStep(r, Game.PhoneChipModule.ModuleStep.PICKUP_STEP, "the chips can be picked")
   end},
  {kind = "screenclean", button = "ScreenCleanButton", label = "Screen cleaning", how = "escape",
   ready = function(r)
     Driver.Check(Driver.Until(function() return r.module.Step == Game.ScreenCleanModule.ModuleStep.CLEAN_STEP end, 600), "the cloth is in")
     Driver.TouchBegin(0, 300, 640) Driver.Frames(1) Driver.TouchMove(0, 420, 700) Driver.Frames(1)
   end},
}
for _, case in ipairs(leaves) do
  local r = drive.startFromMenu(G, case.button, case.label)
  Driver.Check(back.gameObject.activeInHierarchy, case.kind .. ": the back button shows")
  case.ready(r)
  local cam = r.stage.transform:Find("Main Camera").gameObject:GetComponent(Engine.Camera)
  Driver.Check(cam.orthographicSize < 1.5, case.kind .. ": the camera came close: " .. cam.orthographicSize)
  local top = cam:WorldToScreenPoint(r.phone.transform:TransformPoint(Engine.Vector3(0, 0.72, 0)))
  local bottom = cam:WorldToScreenPoint(r.phone.transform:TransformPoint(Engine.Vector3(0, -0.72, 0)))
  Driver.Check(math.abs(top.y - bottom.y) >= Engine.Screen.height / 2, case.kind .. ": the phone fills half the view")
  local n = #r.words
  if case.how == "button" then
    uiTap(back)
  else
    Driver.KeyDown(Engine.KeyCode.Escape)
    Driver.Frames(1)
    Driver.KeyUp(Engine.KeyCode.Escape)
    Driver.Frames(1)
    Driver.TouchEnd(0)
  end
  Driver.Check(G.repair == nil and r.left, case.kind .. ": left by " .. case.how)
  Driver.Check(G.menu.transform:Find("Buttons").gameObject.activeInHierarchy, case.kind .. ": the menu is back")
  Driver.Check(not back.gameObject.activeInHierarchy, case.kind .. ": the back button is put away")
  Driver.Seconds(3)
  Driver.Check(#r.words == n, case.kind .. ": no words after leaving: " .. drive.joined(r.words, n + 1))
  Driver.Check(Engine.GameObject.Find("RepairStage(Clone)/Hand(Clone)") == nil
    and Engine.GameObject.Find("RepairStage(Clone)/WipeTool(Clone)") == nil
    and Engine.GameObject.Find("UIRoot/LaunchLayer/UIRepairMenu(Clone)/CleanProgress(Clone)") == nil, case.kind .. ": its tools went")
  Driver.Check(G.progress.finished[case.kind] == nil and G.payoff == nil, case.kind .. ": nothing recorded")
  Driver.Check(hintText() == "Pick a repair" and walkerShown(), case.kind .. ": the menu's line and walker: " .. hintText())
  Driver.Check(not G.MenuButton(case.button):Find("Done").gameObject.activeSelf, case.kind .. ": not done")
end
Driver.Check(Game.ConfigUtils.LoadJsonFile("saves/progress.json", true) == nil, "nothing saved")

-- Finishing: the charge, held down to be quick.
local r = drive.startFromMenu(G, "ChargeButton", "Charge")
Driver.Check(Driver.Until(function() return r.module.Step == Game.PhoneChargeModule.ModuleStep.TAP_STEP end, 600), "charging")
Driver.TouchBegin(0, 360, 640)
Driver.Check(Driver.Until(function() return G.repair == nil end, 1200), "charged")
Driver.TouchEnd(0)
Driver.Frames(1)
Driver.Check(G.payoff ~= nil and G.payoff.panel ~= nil, "the payoff shows")
local panel = G.payoff.panel.transform:Find("Panel")
local function text(name) return panel:Find(name).gameObject:GetComponent(Engine.Text).text end
Driver.Check(text("Title") == "Fixed!", "Fixed!")
local stars = r.result.stars
Driver.Check(stars == 3, "a quick charge earns three stars: " .. stars)
Driver.Check(text("Stars") == "\u{2605}\u{2605}\u{2605}" and text("Coins") == "+30 coins", "stars and coins: " .. text("Coins"))
Driver.Check(G.payoff.confetti ~= nil, "confetti")
-- The payoff has its own title: the hint line is away, and so is the menu's walker.
Driver.Check(not hintLine.gameObject.activeInHierarchy and not G.menu.transform:Find("HintBar").gameObject.activeInHierarchy, "no hint line over the payoff")
Driver.Check(not walkerShown(), "no walker over the payoff")
Driver.Check(G.payoff.coin ~= nil and G.payoff.coin.m_curStateName == "spin", "the coin spins (the sprite player)")
Driver.Check(G.payoff.worker ~= nil and G.payoff.worker.sgp ~= nil, "the worker cheers (the UI skeleton animator)")
-- Over the repaired phone: the repair's stage stays with the phone alone (its tools gone), the
-- stage camera glides to frame it below the panel, and its charged screen (dark) is where the
-- fresh phone of the menu would show its light cover.
Driver.Check(not G.menu.transform:Find("Buttons").gameObject.activeInHierarchy and G.stage == r.stage, "the stage stays, the menu is away")
Driver.Frames(1)
local st = r.stage.transform
for i = 0, st.childCount - 1 do
  local name = st:GetChild(i).gameObject.name
  Driver.Check(r.fixtures[name] or name == "PhoneHolder" or name == "Confetti(Clone)", "only the phone is left: " .. name)
end
Driver.Check(r.holder.transform.childCount == 1 and not r.phone:IsNull(), "the phone alone in its holder")
Driver.Seconds(1.5)
local cam = Engine.Camera.main
local view = G.payoff.view
Driver.Check(cam.gameObject.transform.parent == st and drive.near(cam.orthographicSize, view.size, 0.01), "the camera frames the phone: " .. cam.orthographicSize)
-- Confetti: coloured pieces strewn down the view (not a line of dots across it).
local low, high, colours, pieces = math.huge, -math.huge, {}, 0
for _, ps in ipairs(G.payoff.confetti:GetComponentsInChildren(Engine.ParticleSystem)) do
  local list = ps:GetParticles()
  for i = 1, #list do
    local y = cam:WorldToScreenPoint(ps:GetParticleWorldPosition(i - 1)).y
    low, high, pieces = math.min(low, y), math.max(high, y), pieces + 1
    local c = list[i].color
    colours[string.format("%.1f %.1f %.1f", c.r, c.g, c.b)] = true
  end
end
local kinds = 0
for _ in pairs(colours) do kinds = kinds + 1 end
Driver.Check(pieces >= 50 and high - low >= Engine.Screen.height * 0.4 and kinds >= 4,
  "confetti down the view: " .. pieces .. " pieces over " .. (high - low) .. " px in " .. kinds .. " colours")
local top = cam:WorldToScreenPoint(r.phone.transform:TransformPoint(Engine.Vector3(0, 0.72, 0)))
local bottom = cam:WorldToScreenPoint(r.phone.transform:TransformPoint(Engine.Vector3(0, -0.72, 0)))
local h = math.abs(top.y - bottom.y)
Driver.Check(h >= Engine.Screen.height * 0.45 and math.max(top.y, bottom.y) < Engine.Screen.height * 0.62, "the phone below the panel: " .. h)
local shot = Game.ScreenShotUtils.CaptureCamera(cam, Engine.Rect(0, 0, Engine.Screen.width, Engine.Screen.height))
local mid = cam:WorldToScreenPoint(r.phone.transform.position)
Driver.Check(drive.darkShare(shot, mid.x, mid.y, h * 0.12, h * 0.03) >= 6 / 9, "the charged phone's screen")
Driver.Check(Driver.Until(function() return G.payoff == nil end, 600), "the payoff goes by itself")
Driver.Frames(1)
Driver.Check(G.menu.transform:Find("Buttons").gameObject.activeInHierarchy and G.stage ~= r.stage, "then the menu, over a fresh phone")
local button = G.MenuButton("ChargeButton")
Driver.Check(button:Find("Done").gameObject.activeInHierarchy, "the charge is done on the menu")
Driver.Check(button:Find("Stars").gameObject:GetComponent(Engine.Text).text == "\u{2605}\u{2605}\u{2605}", "with its stars")
Driver.Check(coins() == "Coins: 30", "the coins grew: " .. coins())
Driver.Check(hintLine.gameObject.activeInHierarchy and hintText() == "Next: Chip repair", "the line names the next repair: " .. hintText())
Driver.Check(walkerShown(), "the walker is back")
local saved = Game.ConfigUtils.LoadJsonFile("saves/progress.json", true)
Driver.Check(saved and saved:find('"coins":30', 1, true) and saved:find('"charge":3', 1, true), "saved: " .. tostring(saved))

-- Press feedback through the event listener: a pressed button shrinks until the lift, the tap
-- still starts its repair, and a drag that begins on a button still pages the menu.
local chip = G.MenuButton("ChipButton")
local s = uiCamera:WorldToScreenPoint(chip.position)
Driver.TouchBegin(0, s.x, s.y)
Driver.Frames(2)
Driver.Check(drive.near(chip.localScale.x, G.PRESSED_SCALE), "pressed: " .. chip.localScale.x)
Driver.TouchEnd(0, s.x, s.y)
Driver.Frames(2)
Driver.Check(drive.near(chip.localScale.x, 1) and G.repair ~= nil and G.repair.kind == "chip", "lifted: the chip repair")
G.LeaveRepair()
Driver.Frames(2)
local pages = G.menu.transform:Find("Buttons/Pager/Pages")
local x0 = pages.localPosition.x
Driver.TouchBegin(0, s.x + 200, s.y)
Driver.Frames(1)
for i = 1, 10 do
  Driver.TouchMove(0, s.x + 200 - 40 * i, s.y)
  Driver.Frames(1)
end
Driver.TouchEnd(0, s.x - 200, s.y)
Driver.Check(Driver.Until(function() return pages.localPosition.x < x0 - 300 end, 120), "the drag paged the menu")
Driver.Check(G.repair == nil and G.pending == nil, "and started nothing")
