-- The UI root fits the screen's aspect: on the 720 x 1280 design the UI camera keeps the whole
-- view and the side bars are off; on a 1536 x 2048 tablet it draws the centred band x 0.125 ...
-- 0.875 between two bars of 1152 px; back on a portrait screen the whole view again.
local drive = require("lib.repair_drive")
local G = drive.gameMain()
local camera = Engine.GameObject.Find("UIRoot/UICamera"):GetComponent(Engine.Camera)
local bars = Engine.GameObject.Find("UIRoot").transform:Find("PadMask").gameObject
Driver.Check(Engine.GameObject.Find("UIRoot"):GetComponent(Game.UIRootScript) ~= nil and bars ~= nil, "fitted by the UI root")
local function near(a, b) return math.abs(a - b) < 1e-3 end
local cases = {
  {w = 720, h = 1280, x = 0, width = 1, bars = false},
  {w = 1536, h = 2048, x = 0.125, width = 0.75, bars = true, g = 1152},
  {w = 1080, h = 1920, x = 0, width = 1, bars = false},
}
for _, c in ipairs(cases) do
  Engine.Screen.SetResolution(c.w, c.h)
  Driver.Frames(2)
  local r = camera.rect
  Driver.Check(near(r.x, c.x) and near(r.width, c.width) and near(r.height, 1),
    string.format("%dx%d: the UI band %.3f+%.3f", c.w, c.h, r.x, r.width))
  Driver.Check(bars.activeSelf == c.bars, string.format("%dx%d: the bars %s", c.w, c.h, tostring(bars.activeSelf)))
  if c.g then
    local left = bars.transform:Find("Left"):GetComponent(Engine.RectTransform)
    Driver.Check(near(left.anchoredPosition.x, -c.g) and near(left.sizeDelta.x, c.g) and near(left.sizeDelta.y, c.h),
      "the left bar: " .. left.anchoredPosition.x .. " " .. left.sizeDelta.x)
  end
end
-- The menu still answers a tap after the refits.
Driver.Check(G.MenuButton("ChipButton") ~= nil, "the menu is there")
