-- The sample phone's look, drawn from the menu's stage and probed at known points: the
-- camera bump's lens is darker than the back cover; with the cover off a broken chip is
-- burnt (scorched warm) where a good chip is clean (neutral); turned over, the screen is
-- bright and its glass border dark. The phone's glTF model, drawn on its own, looks the same.

local drive = require("lib.repair_drive")
local G = drive.gameMain()
G.ClearStage()
Driver.Frames(1)

local placed = G.LoadRepairStage()
local phone = placed.phone
local cam = Engine.Camera.main
local W, H = Engine.Screen.width, Engine.Screen.height
Driver.Frames(2)

local function shot()
  local t = Game.ScreenShotUtils.CaptureCamera(cam, Engine.Rect(0, 0, W, H))
  Driver.Check(t ~= nil, "the stage camera draws")
  return t
end
-- The pixel under a point of the phone (in its own coordinates), as {r, g, b} in 0..1.
local function probe(t, local_point)
  local s = cam:WorldToScreenPoint(phone.transform:TransformPoint(local_point))
  local c = t:GetPixel(math.floor(s.x), math.floor(s.y))
  return {c.r, c.g, c.b}
end
local function luma(c) return 0.3 * c[1] + 0.59 * c[2] + 0.11 * c[3] end
local function fmt(c) return string.format("(%.2f %.2f %.2f)", c[1], c[2], c[3]) end

-- Back cover and camera bump (lens centre at 0.225, 0.555 in phone units).
local t = shot()
local cover, lens = probe(t, Engine.Vector3(-0.1, -0.3, -0.075)), probe(t, Engine.Vector3(0.225, 0.555, -0.09))
Driver.Check(luma(cover) > luma(lens) + 0.25, "the lens " .. fmt(lens) .. " is darker than the cover " .. fmt(cover))

-- Cover off: the phone's chips are broken; the chip module's good copy of Chip2 (with the
-- good chip's texture) is laid over Chip2.
phone.transform:Find("Phone_back").gameObject:SetActive(false)
local chips = phone:AddComponent(Game.PhoneChipModule)
chips:ReadyPhoneChips(false, {"Chip1", "Chip2", "Chip3"}, "Textures/chip_good.png")
local chip2 = phone.transform:Find("Chip2")
local goodChip = phone.transform.parent:Find("Good_Chip2")
Driver.Check(goodChip ~= nil, "the good chip is made")
goodChip.gameObject:SetActive(true)
goodChip.position = chip2.position + Engine.Vector3(0, 0.002, 0)
goodChip.rotation = chip2.rotation
chip2.gameObject:SetActive(false)
Driver.Frames(1)
t = shot()
local burnt, clean = probe(t, Engine.Vector3(-0.2, 0.45, -0.06)), probe(t, Engine.Vector3(0, 0.45, -0.06))
local board = probe(t, Engine.Vector3(-0.25, 0.2, -0.045))
Driver.Check(burnt[1] > burnt[3] + 0.1, "the broken chip is scorched " .. fmt(burnt))
Driver.Check(math.abs(clean[1] - clean[3]) < 0.08, "the good chip is clean " .. fmt(clean))
Driver.Check(board[2] > board[1] + 0.1 and board[2] > board[3], "the logic board is green " .. fmt(board))

-- Turned over: the emissive screen is bright, the glass border around it dark.
phone.transform.localEulerAngles = Engine.Vector3(-90, 0, 180)
Driver.Frames(1)
t = shot()
local screen, bezel = probe(t, Engine.Vector3(0, -0.2, 0.05)), probe(t, Engine.Vector3(0, -0.705, 0.045))
Driver.Check(luma(screen) > 0.45, "the screen is lit " .. fmt(screen))
-- Glossy black glass reflects the studio a little under the lit shader.
Driver.Check(luma(bezel) < 0.3 and luma(bezel) < luma(screen) - 0.2, "the glass border is dark " .. fmt(bezel))

-- The phone's model file itself (as a modelling tool hands it over) in the phone's place: its
-- nodes by name, drawn with their own materials: the lens darker than the cover, the broken
-- chip scorched.
local model = Game.AssetBundleManager.Instance:LoadAsset("Models/Phone/Phone.glb", "GameObject")
Driver.Check(model ~= nil, "the phone's model loads as a template")
local glb = Engine.Object.Instantiate(model, phone.transform.parent)
glb.transform.localPosition = phone.transform.localPosition
glb.transform.localEulerAngles = Engine.Vector3(90, 0, 0)
Engine.Object.Destroy(phone)
phone = glb
Driver.Frames(1)
t = shot()
cover, lens = probe(t, Engine.Vector3(-0.1, -0.3, -0.075)), probe(t, Engine.Vector3(0.225, 0.555, -0.09))
Driver.Check(luma(cover) > luma(lens) + 0.25, "the model's lens " .. fmt(lens) .. " is darker than its cover " .. fmt(cover))
glb.transform:Find("Phone_back").gameObject:SetActive(false)
Driver.Frames(1)
t = shot()
burnt = probe(t, Engine.Vector3(-0.2, 0.45, -0.06))
Driver.Check(burnt[1] > burnt[3] + 0.1, "the model's chip is scorched " .. fmt(burnt))

Engine.Object.Destroy(placed.stage)
Driver.Frames(1)
