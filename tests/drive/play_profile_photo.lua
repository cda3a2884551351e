-- The payoff's photo and the profile screen, by touches: a finished charge's "PhotoButton"
-- writes a picture of the repaired phone into the data folder's gallery (pixel probes: the
-- phone, not the stage; its charged screen, dark, in the middle); the profile lists it and
-- shows the shop's worker, whose hair and shirt (the "Hair" and "Shirt" buttons) are merged
-- into its outfit's skinned mesh, then the outfit and the body into one skinned mesh with one
-- material whose texture is the atlas of theirs (a pixel probe: the neck is drawn by it);
-- Escape closes it.

local drive = require("lib.repair_drive")
local G = drive.gameMain()
local function tap(t) drive.uiTap(t, 2) end

local r = drive.startFromMenu(G, "ChargeButton", "Charge")
Driver.Check(Driver.Until(function() return r.module.Step == Game.PhoneChargeModule.ModuleStep.TAP_STEP end, 600), "charging")
Driver.TouchBegin(0, 360, 640)
Driver.Check(Driver.Until(function() return G.repair == nil end, 1200), "charged")
Driver.TouchEnd(0)
Driver.Frames(1)
local shown = G.payoff
Driver.Check(shown ~= nil and shown.panel ~= nil, "the payoff shows")
-- "Fixed!" pops: it grows from small past its size and settles at it.
local title = shown.panel.transform:Find("Panel/Title")
local first, peak = title.localScale.x, 0
Driver.Check(Driver.Until(function()
  peak = math.max(peak, title.localScale.x)
  return shown.pop == nil
end, 120), "the pop ends")
Driver.Check(first < 0.8 and peak > 1.15 and title.localScale.x == 1,
  string.format("the title pops: %.2f, %.2f, %.2f", first, peak, title.localScale.x))
tap(shown.panel.transform:Find("PhotoButton"))
Driver.Check(shown.photo ~= nil and shown.photoPath == "gallery/charge-1.png", "a photo: " .. tostring(shown.photoPath))
Driver.Check(drive.logCount("截屏了一张图片: ") == 1, "written into the data folder")
local lines = Driver.LogLines()
local written
for _, l in ipairs(lines) do if l:find("截屏了一张图片: ", 1, true) then written = l end end
Driver.Check(written:sub(-#"/gallery/charge-1.png") == "/gallery/charge-1.png", "in the gallery: " .. written)
local photo = shown.photo
local function differs(a, b) return math.abs(a.r - b.r) + math.abs(a.g - b.g) + math.abs(a.b - b.b) > 0.12 end
local corner = photo:GetPixel(1, 1)
Driver.Check(photo.width == Engine.Screen.width and photo.height == Engine.Screen.height, "the size of the screen")
-- The cover's colours at a quarter and three quarters up the picture, across from each other:
-- the phone fills most of it; the stage is around it.
Driver.Check(differs(photo:GetPixel(photo.width * 3 // 10, photo.height // 4), corner)
  and differs(photo:GetPixel(photo.width * 7 // 10, photo.height * 3 // 4), corner), "the phone, close up")
Driver.Check(drive.darkShare(photo, photo.width / 2, photo.height / 2, photo.height * 0.08, photo.height * 0.02) >= 6 / 9,
  "the repaired phone: its charged screen")
Driver.Check(G.progress.photos[1] == "gallery/charge-1.png", "listed in the progress")
Driver.Check(Driver.Until(function() return G.payoff == nil end, 600), "the payoff goes")

-- The profile.
tap(G.menu.transform:Find("Buttons/ProfileButton"))
local Profile = Driver.Game().require("Menu.Profile")
local panel = G.menu.transform:Find("Profile")
Driver.Check(panel ~= nil and not G.menu.transform:Find("Buttons").gameObject.activeSelf, "the profile replaces the menu")
local worker = panel:Find("Top/Title").gameObject:GetComponent(Engine.Text).text
Driver.Check(worker:find("^The shop's worker: %u%l+%W+%u%l+$") ~= nil, "the worker's name, in two words: " .. worker)
local photos = panel:Find("Top/Photos").gameObject:GetComponent(Engine.Text).text
Driver.Check(photos:find("Photos: 1", 1, true) == 1 and photos:find("charge-1", 1, true), "the gallery: " .. photos)
-- The photo's size, read from its file's PNG header.
Driver.Check(photos:find(string.format("%d \u{00D7} %d, ", photo.width, photo.height), 1, true)
  and photos:find("%d+ KB%)$"), "its size: " .. photos)
local function body() return Profile.avatar.transform:Find("Outfit").gameObject:GetComponent(Engine.SkinnedMeshRenderer) end
Driver.Check(body().subMeshCount == 2 and Profile.control:GetPartId(0) == 101 and Profile.control:GetPartId(1) == 201,
  "hair and shirt merged into one skinned mesh: " .. body().subMeshCount)
local function merged() return Profile.holder:GetComponent(Engine.SkinnedMeshRenderer) end
do
  -- One renderer, one material, its main texture the 1024 atlas with each piece's textures
  -- (the outfit's hair and shirt, the body's own) at their rectangles; the pieces are off.
  local w = merged()
  Driver.Check(w ~= nil and w.materialCount == 1 and w.subMeshCount == 3, "the worker is one mesh: " .. (w and w.subMeshCount or 0))
  local atlas = w:GetMainTexture(0)
  Driver.Check(atlas ~= nil and atlas == Profile.combine.atlas and atlas.width == 1024 and atlas.height == 1024, "its texture is the atlas")
  local own = Profile.avatar.transform:Find("Body").gameObject:GetComponent(Engine.SkinnedMeshRenderer)
  Driver.Check(not body().gameObject.activeSelf and not own.gameObject.activeSelf, "the pieces are switched off")
  -- Each source texture (the outfit's hair and shirt, the body's own) is at a rectangle of
  -- its size, pixel for pixel (probed at three points), whatever the pieces' order.
  local function at(tex, piece, m)
    local rect = Profile.combine:GetAtlasRect(piece, m)
    local x0, y0 = math.floor(rect.x * 1024 + 0.5), math.floor(rect.y * 1024 + 0.5)
    if math.floor(rect.width * 1024 + 0.5) ~= tex.width or math.floor(rect.height * 1024 + 0.5) ~= tex.height then return false end
    for _, q in ipairs({{0, 0}, {tex.width // 2, tex.height // 3}, {tex.width - 1, tex.height - 1}}) do
      local a, b = atlas:GetPixel(x0 + q[1], y0 + q[2]), tex:GetPixel(q[1], q[2])
      if math.abs(a.r - b.r) + math.abs(a.g - b.g) + math.abs(a.b - b.b) > 0.02 then return false end
    end
    return true
  end
  for _, src in ipairs({{r = body(), m = 0, what = "hair"}, {r = body(), m = 1, what = "shirt"}, {r = own, m = 0, what = "body"}}) do
    local tex, found = src.r:GetMainTexture(src.m), false
    for piece = 0, 3 do
      for m = 0, 1 do found = found or (tex ~= nil and at(tex, piece, m)) end
    end
    Driver.Check(found, "the " .. src.what .. "'s texture is in the atlas")
  end
end
do
  -- The neck (below the hair, above the shirt) is the body's blue-grey, drawn with the merged
  -- renderer on; with it off the teal stage (or the worker's shadow on it) is there.
  local cam = Engine.Camera.main
  local function face()
    local t = Game.ScreenShotUtils.CaptureCamera(cam, Engine.Rect(0, 0, Engine.Screen.width, Engine.Screen.height))
    local s = cam:WorldToScreenPoint(Profile.avatar.transform:TransformPoint(Engine.Vector3(0, 0.72, 0)))
    return t:GetPixel(math.floor(s.x), math.floor(s.y))
  end
  local own = merged()
  local drawn = face()
  own.enabled = false
  local behind = face()
  own.enabled = true
  Driver.Check(differs(drawn, behind) and drawn.b > drawn.g + 0.04, string.format("the body is drawn: neck (%.2f %.2f %.2f), behind (%.2f %.2f %.2f)",
    drawn.r, drawn.g, drawn.b, behind.r, behind.g, behind.b))
end
tap(panel:Find("Bottom/HairButton"))
Driver.Check(Profile.control:GetPartId(0) == 102 and body().subMeshCount == 2, "the other hair")
tap(panel:Find("Bottom/ShirtButton"))
Driver.Check(Profile.control:GetPartId(1) == 0 and body().subMeshCount == 1, "no shirt: " .. body().subMeshCount)
Driver.Check(merged().materialCount == 1 and merged().subMeshCount == 2, "merged again, in one material")
Driver.Check(Engine.PlayerPrefs.GetInt("Profile-Hair", 0) == 2 and Engine.PlayerPrefs.GetInt("Profile-Shirt", 0) == 2, "kept")
Driver.KeyDown(Engine.KeyCode.Escape)
Driver.Frames(1)
Driver.KeyUp(Engine.KeyCode.Escape)
Driver.Frames(2)
Driver.Check(G.menu.transform:Find("Profile") == nil and G.menu.transform:Find("Buttons").gameObject.activeSelf, "Escape closes it")
Driver.Check(Engine.GameObject.Find("RepairStage(Clone)/ProfileAvatar") == nil, "the worker goes")
