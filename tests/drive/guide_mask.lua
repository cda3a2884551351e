-- The first start's guide mask over the sample menu, through real touches: its hole lights the
-- first button and "Tap here" points at it; a tap outside the hole (on the second button) is swallowed and ends
-- the guide for good; a guide shown again lets a tap inside the hole press the first button.

Driver.Check(Driver.Until(function()
  local g = Driver.Game()
  return g ~= nil and g.GameMain ~= nil and g.GameMain.guide == "shown"
end, 900), "the guide is up on the first start")
Engine.Input.pointerFamily = Engine.PointerFamily.Touch
local G = Driver.Game().GameMain
local drive = require("lib.repair_drive")
local uiCamera = Engine.GameObject.Find("UIRoot/UICamera"):GetComponent(Engine.Camera)
local mask = Game.GuideMask.Instance
Driver.Check(mask ~= nil and mask.guide ~= nil, "the mask is copied from the built-in template")
Driver.Check(mask.guide.transform.parent == Engine.GameObject.Find("UIRoot/LaunchLayer").transform, "under the layer")
local first, second = G.MenuButton(G.REPAIR_LIST[1].button), G.MenuButton(G.REPAIR_LIST[2].button)
Driver.Check(mask.ev.target == first.gameObject, "the hole shows the first button")
-- A rectangle that fits the first button alone, and "Tap here" above it.
local centre = mask:GetTargetCenter(first:GetComponent(Engine.RectTransform))
Driver.Check(mask.maskType == 1, "a rectangular hole")
Driver.Check(math.abs((mask.origin.x + mask.origin.z) / 2 - centre.x) < 1e-3
  and math.abs((mask.origin.y + mask.origin.w) / 2 - centre.y) < 1e-3, "centred on it")
local secondCentre = mask:GetTargetCenter(second:GetComponent(Engine.RectTransform))
local inHole = secondCentre.x >= math.min(mask.origin.x, mask.origin.z) and secondCentre.x <= math.max(mask.origin.x, mask.origin.z)
  and secondCentre.y >= math.min(mask.origin.y, mask.origin.w) and secondCentre.y <= math.max(mask.origin.y, mask.origin.w)
Driver.Check(not inHole, "the second button is not lit")
local tip = mask.guide.transform:Find("GuideTip")
Driver.Check(tip ~= nil and tip.gameObject:GetComponent(Engine.Text).text:find("Tap here", 1, true) == 1, "the tip says Tap here")
Driver.Check(uiCamera:WorldToScreenPoint(tip.position).y > uiCamera:WorldToScreenPoint(first.position).y, "above the button")
Driver.Check(G.menu.transform:Find("Hint").gameObject:GetComponent(Engine.Text).text == "Tap here", "the hint says it too")

local function tap(t) drive.uiTap(t, 2) end

-- Outside the hole: the second button does not get the tap, and the guide ends.
tap(second)
Driver.Check(G.pending == nil and G.repair == nil, "the tap outside the hole was swallowed")
Driver.Check(G.guide == nil and Engine.PlayerPrefs.GetInt(G.GUIDE_DONE_KEY, 0) == 1, "the guide ended for good")
Driver.Frames(1)
Driver.Check(mask.guide == nil, "the mask is gone")
tap(second)
Driver.Frames(1)
Driver.Check(G.repair ~= nil and G.repair.kind == G.REPAIR_LIST[2].kind, "without the mask the button works")
G.repair.Finish()
drive.toMenu(G)

-- Shown again: a tap inside the hole reaches the first button.
G.StartGuide()
Driver.Check(G.guide == "shown" and mask.guide ~= nil, "shown again")
Driver.Frames(2)
tap(first)
Driver.Frames(1)
Driver.Check(G.repair ~= nil and G.repair.kind == G.REPAIR_LIST[1].kind, "the tap inside the hole pressed the button")
Driver.Check(G.guide == nil, "and ended the guide")
