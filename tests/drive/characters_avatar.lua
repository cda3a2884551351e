-- An avatar assembled from the sample parts: "Characters/Avatar.prefab" takes
-- "Characters/Parts/Hair1.prefab" and "Characters/Parts/Shirt1.prefab" (a second part of the
-- same id is not taken), merges them into its outfit's skinned mesh with the bones rebound by
-- name while the body keeps its own mesh, and the merged mesh follows the avatar's head bone.
local drive = require("lib.repair_drive")
drive.gameUp()

local spawn = drive.spawn
local function near(a, b) return math.abs(a - b) < 1e-4 end

local avatar = spawn("Characters/Avatar.prefab")
local hair1, hair2, shirt = spawn("Characters/Parts/Hair1.prefab"), spawn("Characters/Parts/Hair2.prefab"),
  spawn("Characters/Parts/Shirt1.prefab")
local ctl = Game.AvatarControll.CreateNew(avatar)
Driver.Check(ctl:GetPartId(0) == 0, "an empty slot has id 0")
ctl:SetPart(0, 101, hair1)
ctl:SetPart(1, 201, shirt)
ctl:SetPart(0, 101, hair2) -- the same id: hair2 is not taken
Driver.Check(ctl:GetPartId(0) == 101 and ctl:GetPartId(1) == 201, "part ids by slot")
Driver.Check(ctl:GetPartObj(0) == hair1, "the first object of an id stays")
ctl:UpdateAvatar()
Driver.Frames(1)
Driver.Check(hair1:IsNull() and shirt:IsNull(), "the merged parts are destroyed")
Driver.Check(not hair2:IsNull(), "the part that was not taken stays")

local own = avatar.transform:Find("Body").gameObject:GetComponent(Engine.SkinnedMeshRenderer)
Driver.Check(own.enabled and own.subMeshCount == 1 and own.materialCount == 1 and #own.bones == 3,
  "the body keeps its own mesh: " .. own.subMeshCount .. ", " .. own.materialCount)
local body = avatar.transform:Find("Outfit").gameObject:GetComponent(Engine.SkinnedMeshRenderer)
Driver.Check(body.subMeshCount == 2 and body.materialCount == 2, "one sub-mesh and material per source: " ..
  body.subMeshCount .. ", " .. body.materialCount)
Driver.Check(#body.bones == 3, "the parts' bones, found by name under the avatar: " .. #body.bones)
local head = avatar.transform:Find("Root/Hips/Spine/Head")
Driver.Check(body.bones[1] == head, "hair follows the avatar's own head")

body:UpdateSkin()
local before = body:GetSkinnedVertex(0)  -- the hair's first vertex: its crown
Driver.Check(near(before.x, 0) and near(before.y, 1.04), "hair at rest: " .. before.x .. ", " .. before.y)
head.localPosition = head.localPosition + Engine.Vector3(0, 0.1, 0)
body:UpdateSkin()
local after = body:GetSkinnedVertex(0)
Driver.Check(near(after.y, 1.14), "the hair follows the head bone: " .. after.y)
Engine.Object.Destroy(avatar)
Engine.Object.Destroy(hair2)
Driver.Frames(1)
