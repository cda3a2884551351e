-- Set-up shared by the repair driver scripts (require("lib.repair_drive")): waiting for the
-- sample game, and looking up, tapping and waiting on a repair stage. It sits in a folder of
-- its own so that it is not run as a driver test itself.
local M = {}

-- Waits until the game's script environment has GameMain (the menu may not be up yet).
function M.gameUp()
  Driver.Check(Driver.Until(function()
    local g = Driver.Game()
    return g ~= nil and g.GameMain ~= nil
  end, 900), "the game environment is up")
  return Driver.Game().GameMain
end

-- A copy of the object template at `path` (checked to load).
function M.spawn(path)
  local t = Game.AssetBundleManager.Instance:LoadAsset(path)
  Driver.Check(t ~= nil, "loaded " .. path)
  local go = Engine.Object.Instantiate(t)
  Driver.Check(go ~= nil, "instantiated " .. path)
  return go
end

-- Waits until the game's menu is up and laid out, switches input to touches and gives GameMain.
function M.gameMain()
  Driver.Check(Driver.Until(function()
    local g = Driver.Game()
    return g ~= nil and g.GameMain ~= nil and g.GameMain.menu ~= nil
  end, 900), "the game is up")
  Driver.Frames(2) -- the menu's grid lays its buttons out at the end of a frame
  Engine.Input.pointerFamily = Engine.PointerFamily.Touch
  local G = Driver.Game().GameMain
  -- The first start's guide mask: a tap outside its hole (the lower left corner) is
  -- swallowed and ends it.
  Driver.Check(Driver.Until(function() return G.guide ~= "pending" end, 60), "the guide is decided")
  if G.guide == "shown" then
    Driver.TouchBegin(0, 8, 8)
    Driver.Frames(1)
    Driver.TouchEnd(0, 8, 8)
    Driver.Check(Driver.Until(function() return G.guide == nil end, 60), "the guide is gone")
    Driver.Frames(1)
  end
  return G
end

function M.near(a, b, eps) return math.abs(a - b) <= (eps or 1e-3) end
function M.joined(words, from) return table.concat(words, " ", from or 1) end

-- An object under the stage by path, or nil.
function M.find(r, path)
  local t = r.stage.transform:Find(path)
  return t and t.gameObject
end

-- A tap of finger 0 at the screen point of world point `p` seen by `r.cam`.
function M.tap(r, p)
  local s = r.cam:WorldToScreenPoint(p)
  Driver.TouchBegin(0, s.x, s.y)
  Driver.Frames(1)
  Driver.TouchEnd(0, s.x, s.y)
  Driver.Frames(1)
end

-- Waits (game time; headless frames are fixed) until the module is in `step`.
function M.untilStep(r, step, what)
  Driver.Check(Driver.Until(function() return r.module.m_step == step end, 900), what .. ": " .. M.joined(r.words))
end

-- The screen rectangle (x0, y0, x1, y1) that `cam` sees of a quad part (corners at local +-0.5).
function M.screenRect(cam, t)
  local a = cam:WorldToScreenPoint(t:TransformPoint(Engine.Vector3(-0.5, -0.5, 0)))
  local b = cam:WorldToScreenPoint(t:TransformPoint(Engine.Vector3(0.5, 0.5, 0)))
  return math.min(a.x, b.x), math.min(a.y, b.y), math.max(a.x, b.x), math.max(a.y, b.y)
end

-- One drag of finger 0 over the rectangle, 10 px inside it, in rows 40 px apart from the
-- top, 12 px a frame, until `done()`; `row()` (optional) runs after each row.
function M.dragRows(x0, y0, x1, y1, done, row)
  x0, y0, x1, y1 = x0 + 10, y0 + 10, x1 - 10, y1 - 10
  Driver.TouchBegin(0, x0, y1)
  Driver.Frames(1)
  local dir = 1
  for y = y1, y0, -40 do
    local from, to = x0, x1
    if dir < 0 then from, to = x1, x0 end
    for x = from, to, 12 * dir do
      Driver.TouchMove(0, x, y)
      Driver.Frames(1)
      if done() then break end
    end
    if row then row() end
    dir = -dir
    if done() then break end
  end
  Driver.TouchEnd(0)
  Driver.Frames(1)
end

-- A mouse click at screen point `s`: move, press, release, a frame each.
function M.click(s)
  Driver.MouseMove(s.x, s.y)
  Driver.Frames(1)
  Driver.MouseDown(0)
  Driver.Frames(1)
  Driver.MouseUp(0)
  Driver.Frames(1)
end

-- Clicks the menu button `name` (which must read `label`) with the mouse and waits until its
-- repair has started; gives the running repair.
function M.startFromMenu(G, name, label)
  local b = G.MenuButton(name)
  Driver.Check(b ~= nil and b:Find("Text").gameObject:GetComponent(Engine.Text).text == label, "the menu has " .. label)
  local uiCamera = Engine.GameObject.Find("UIRoot/UICamera"):GetComponent(Engine.Camera)
  M.click(uiCamera:WorldToScreenPoint(b.position))
  Driver.Check(Driver.Until(function() return G.repair ~= nil end, 10), label .. " started")
  return G.repair
end

-- Waits until a finished repair's payoff is over and the menu is back.
function M.toMenu(G)
  Driver.Check(Driver.Until(function() return G.payoff == nil end, 600), "the payoff is over")
  Driver.Frames(1)
  Driver.Check(G.menu.transform:Find("Buttons").gameObject.activeInHierarchy, "the menu is back")
end

-- The share of a 3 x 3 grid of pixels of `tex` around (x, y), `dx` and `dy` apart, that are
-- dark (each channel below 0.2): a phone's screen, where its cover or the stage are light.
function M.darkShare(tex, x, y, dx, dy)
  local n = 0
  for i = -1, 1 do
    for j = -1, 1 do
      local c = tex:GetPixel(math.floor(x + i * dx), math.floor(y + j * dy))
      if c.r < 0.2 and c.g < 0.2 and c.b < 0.2 then n = n + 1 end
    end
  end
  return n / 9
end

-- The number of log lines so far that begin with `prefix`.
-- With `exact`, only the lines that are `prefix` itself (not LoggerHelper's re-issue of an
-- error, which appends the stack trace).
function M.logCount(prefix, exact)
  local n = 0
  for _, line in ipairs(Driver.LogLines()) do
    if (exact and line == prefix) or (not exact and line:sub(1, #prefix) == prefix) then n = n + 1 end
  end
  return n
end

-- Checks that `a` is within `eps` of `b`.
function M.checkNear(a, b, eps, what)
  Driver.Check(math.abs(a - b) <= eps, string.format("%s: %.4f, not %.4f", what, a, b))
end

-- A tap by touch on the UI object `t` (a Transform) where the UI camera shows it, then
-- `after` frames (1 by default).
function M.uiTap(t, after)
  local uiCamera = Engine.GameObject.Find("UIRoot/UICamera"):GetComponent(Engine.Camera)
  local s = uiCamera:WorldToScreenPoint(t.position)
  Driver.TouchBegin(0, s.x, s.y)
  Driver.Frames(1)
  Driver.TouchEnd(0, s.x, s.y)
  Driver.Frames(after or 1)
end

return M
