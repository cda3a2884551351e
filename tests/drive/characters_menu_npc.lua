-- The menu's NPC ("Characters/Npc.prefab"): it idles, walks about the bottom of the stage
-- and stops; a tap on it logs "OnNpcTapped" and makes it wave, the next one jump.
local drive = require("lib.repair_drive")
local GameMain = drive.gameMain()

local npc = GameMain.menuNpc
Driver.Check(npc ~= nil, "the menu shows an NPC")
local skeleton = npc.gameObject:GetComponent(Engine.SkeletonAnimation)
local state = skeleton.AnimationState
Driver.Check(state:GetCurrent(0).animationName == "idle", "it starts idle")
Driver.Check(skeleton.skeletonDataAsset:FindAnimation("walk"), "it has a walk")

local start = npc.transform.localPosition
Driver.Check(Driver.Until(function() return npc.state == 1 end, 600), "after a pause it walks")
Driver.Check(state:GetCurrent(0).animationName == "walk", "playing walk")
local target = npc.movePos
local area = Driver.Game().require("Characters.MenuNpc").AREA
Driver.Check(target.x >= area.minX and target.x <= area.maxX and target.y >= area.minY and target.y <= area.maxY, "to a point of its area")
Driver.Check(Driver.Until(function() return npc.state == 0 end, 60 * 12), "and arrives")
local p = npc.transform.localPosition
Driver.Check(drive.near(p.x, target.x, 1e-3) and drive.near(p.y, target.y, 1e-3), "where it was going")
Driver.Check(p.x ~= start.x or p.y ~= start.y, "it moved")
Driver.Check(state:GetCurrent(0).animationName == "idle", "idle again")

-- Taps on its collider, through the stage camera.
local cam = Engine.Camera.main
local function tap()
  local s = cam:WorldToScreenPoint(npc.transform:TransformPoint(Engine.Vector3(0, 0.3, 0)))
  Driver.TouchBegin(0, s.x, s.y)
  Driver.Frames(1)
  Driver.TouchEnd(0, s.x, s.y)
  Driver.Frames(2)
end
local function tapped()
  local n = 0
  for _, line in ipairs(Driver.LogLines()) do if line == "OnNpcTapped" then n = n + 1 end end
  return n
end
tap()
Driver.Check(tapped() == 1, "a tap is logged once: " .. tapped())
Driver.Check(state:GetCurrent(0).animationName == "wave", "and it waves: " .. state:GetCurrent(0).animationName)
Driver.Check(Driver.Until(function() return state:GetCurrent(0).animationName ~= "wave" end, 300), "the wave ends")
tap()
Driver.Check(tapped() == 2 and state:GetCurrent(0).animationName == "jump", "the next tap jumps")
