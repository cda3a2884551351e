-- Set-up shared by the repair driver scripts (require("lib.repair_drive")): waiting for the
-- sample game, and looking up, tapping and waiting on a repair stage. It sits in a folder of
-- its own so that it is not run as a driver test itself.
local M = {}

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

return M
