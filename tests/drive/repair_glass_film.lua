-- "Glass film" from the menu, by touches with a fixed seed: the film is dragged onto the
-- screen (the outline red until within 0.1, then green and the step changes), laid with
-- three bubbles, and each bubble is pressed (a few presses, one look) or dragged out to an
-- edge ("BubblePush" ... "BubbleKilled" ... "BubbleAllKilled"). A press before the bubbles are
-- switched on does nothing, a bubble dragged into a corner dissolves with the left edge's pattern, and a film laid with no
-- bubble template gets no bubbles and reports "PutDownOK" 2.5 s after PutDownGlassFilm.

local drive = require("lib.repair_drive")
local G = drive.gameMain()
Engine.Random.InitState(19)
local cam
local RED, GREEN = Engine.Color(1, 0, 0, 1), Engine.Color(0, 1, 0, 1)

local function screen(p) return cam:WorldToScreenPoint(p) end
local function seconds(s) Driver.Frames(math.ceil(s * 60)) end
-- Waits up to `s` seconds of game time (headless frames are fixed at 1/60 s).
local function within(s, fn) return Driver.Until(fn, math.ceil(s * 60)) end

-- The film follows finger 0 from a touch anywhere; the touch moves in steps to `to` (world).
-- With `from` the touch begins there; without it the touch goes on from `at`.
local function dragTo(to, from, at)
  local a, b = screen(from or at), screen(to)
  if from then
    Driver.TouchBegin(0, a.x, a.y)
    Driver.Frames(1)
  end
  for i = 1, 10 do
    Driver.TouchMove(0, a.x + (b.x - a.x) * i / 10, a.y + (b.y - a.y) * i / 10)
    Driver.Frames(1)
  end
  Driver.TouchStay(0)
  Driver.Frames(2)
end
local function lift(at)
  local s = screen(at)
  Driver.TouchEnd(0, s.x, s.y)
  Driver.Frames(1)
end

-- The film of a fresh ReadyGlassFilm dragged close (0.15 off in x: red), then within 0.1
-- (0.08 off in x and y: green, the step changes); gives the film and the anchor.
local function layFilm(module, anchor)
  Driver.Check(module.Step == Game.ScreenProtectorModule.ModuleStep.START_STEP, "the film slides in first")
  seconds(0.6)
  Driver.Check(module.Step == Game.ScreenProtectorModule.ModuleStep.PUTIN_STEP, "then it can be dragged")
  local film = module.m_phoneGlassFilm
  local outline = module.m_outlineImage
  local place = anchor.position
  Driver.Check(outline.color == RED, "the outline is red while the film is away")
  dragTo(place + Engine.Vector3(0.15, 0, 0), film.transform.position)
  Driver.Check(module.Step == 1 and outline.color == RED, "0.15 off: still red, still dragging")
  local local_ = film.transform.localPosition
  Driver.Check(drive.near(local_.x, 0.15, 0.01), "the film follows the finger: local x " .. local_.x)
  local height = film.transform.position.y
  dragTo(place + Engine.Vector3(0.08, 0, -0.08), nil, place + Engine.Vector3(0.15, 0, 0))
  Driver.Check(module.Step == Game.ScreenProtectorModule.ModuleStep.PUTINOK_STEP, "within 0.1: the film is in place")
  Driver.Check(outline.color == GREEN, "the outline turns green")
  local at = film.transform.position
  Driver.Check(drive.near(at.x, place.x) and drive.near(at.z, place.z) and drive.near(at.y, height),
    "the film snaps in x and z and keeps its height")
  lift(place)
  return film
end

-- Start from the menu button, by a touch.
local uiCamera = Engine.GameObject.Find("UIRoot/UICamera"):GetComponent(Engine.Camera)
local button = G.MenuButton("GlassFilmButton")
Driver.Check(button:Find("Text").gameObject:GetComponent(Engine.Text).text == "Glass film", "the menu has Glass film")
local b = uiCamera:WorldToScreenPoint(button.position)
Driver.TouchBegin(0, b.x, b.y)
Driver.Frames(1)
Driver.TouchEnd(0, b.x, b.y)
Driver.Frames(2)
local r = G.repair
Driver.Check(r ~= nil and r.kind == "glassfilm", "the glass film repair started")
cam = Engine.Camera.main
local module = r.module
local anchor = r.phone.transform:Find("Phone_glassfilm")

local film = layFilm(module, anchor)
local filmWords = {}
film.onBubblesUpdate:AddListener(function(w) filmWords[#filmWords + 1] = w end)
-- The module's step when it sends its last word (the stage goes with the menu's return).
local stepAtEnd
local gameWord = r.Word
r.Word = function(w)
  if w == "BubbleAllKilled" then stepAtEnd = r.bubbles.Step end
  gameWord(w)
end
Driver.Check(within(1, function() return r.words[1] == "PutInOK" end), "PutInOK after the pulse: " .. drive.joined(r.words))
Driver.Check(module.m_outlineCanvas == nil, "the outline is gone")

-- Laid: three bubbles appear on the mask; a press before ReadyCleanBubbles does nothing.
Driver.Check(within(1.2, function() return film.bubbleCount == 3 end), "three bubbles")
local mask = film.transform:Find("BubbleCanvas/MaskImage")
Driver.Check(mask.gameObject.activeInHierarchy, "the bubble canvas is shown")
Driver.Frames(2)
local rect = mask.gameObject:GetComponent(Engine.RectTransform).rect
local bubbles = {}
for i = 1, 3 do
  local bubble = film:GetBubble(i)
  bubbles[i] = bubble
  Driver.Check(bubble.transform.parent == mask, "bubble " .. i .. " lies on the mask")
  local p = bubble.transform.localPosition
  local d = 2 * bubble.outSize
  Driver.Check(drive.near(bubble.outSize, 40 * 0.64) and drive.near(bubble.transform.localScale.x, 0.64), "scaled")
  Driver.Check(p.x >= rect.xMin + d - 1e-3 and p.x <= rect.xMax - d + 1e-3 and p.y >= rect.yMin + d - 1e-3
    and p.y <= rect.yMax - d + 1e-3, "bubble " .. i .. " starts 2 x outSize inside the edges")
end
local before = bubbles[1].transform.localPosition
local s = screen(bubbles[1].transform.position)
Driver.TouchBegin(0, s.x + 6, s.y)
Driver.Frames(1)
Driver.TouchEnd(0, s.x + 6, s.y)
Driver.Frames(15)
Driver.Check(#filmWords == 0 and drive.near(bubbles[1].transform.localPosition.x, before.x), "a press before ReadyCleanBubbles does nothing")

Driver.Check(within(2, function() return r.bubbles ~= nil and r.bubbles.Step == 1 end), "PutDownOK, then the bubbles can be pressed: "
  .. drive.joined(r.words))
Driver.Check(drive.joined(r.words) == "PutInOK PutDownOK", "the film's words: " .. drive.joined(r.words))

-- Presses the bubble so that it jumps by (jx, jy) canvas units: the press lies that far on
-- the other side of its centre.
local function push(bubble, jx, jy)
  local p = bubble.transform.localPosition
  local s = screen(mask:TransformPoint(Engine.Vector3(p.x - jx, p.y - jy, 0)))
  Driver.TouchBegin(0, s.x, s.y)
  Driver.Frames(1)
  Driver.TouchEnd(0, s.x, s.y)
  seconds(0.25)
end
-- Pushes the bubble towards local (tx, ty) by jumps of at most `step` units, until it is
-- there (or caught by an edge).
local function pushTo(bubble, tx, ty, step)
  for _ = 1, 60 do
    if bubble.bConnectOutLine then return end
    local p = bubble.transform.localPosition
    local dx, dy = tx - p.x, ty - p.y
    local len = math.sqrt(dx * dx + dy * dy)
    if len < 0.5 then return end
    local k = math.min(1, step / len)
    push(bubble, dx * k, dy * k)
  end
end

-- Drags bubble from its centre with finger 0 until it lies at local (tx, ty): once the drag
-- has begun it follows the finger one for one.
local function dragTo(bubble, tx, ty)
  local p = bubble.transform.localPosition
  local s = screen(mask:TransformPoint(Engine.Vector3(p.x, p.y, 0)))
  Driver.TouchBegin(0, s.x, s.y)
  Driver.Frames(1)
  local fx, fy = s.x, s.y
  for _ = 1, 200 do
    if bubble.bConnectOutLine then break end
    p = bubble.transform.localPosition
    local there = screen(mask:TransformPoint(Engine.Vector3(tx, ty, 0)))
    local here = screen(mask:TransformPoint(Engine.Vector3(p.x, p.y, 0)))
    local dx, dy = there.x - here.x, there.y - here.y
    local len = math.sqrt(dx * dx + dy * dy)
    if len < 0.3 then break end
    local k = math.min(1, 12 / len)
    fx, fy = fx + dx * k, fy + dy * k
    Driver.TouchMove(0, fx, fy)
    Driver.Frames(1)
  end
  Driver.TouchEnd(0, fx, fy)
  Driver.Frames(1)
end

-- Bubble 1 to the right edge by presses: a few are enough (each jumps at least a quarter of
-- the film's smaller side), and it keeps its look.
local look = bubbles[1].curType
local pushes = #filmWords
pushTo(bubbles[1], rect.xMax, bubbles[1].transform.localPosition.y, 20)
Driver.Check(bubbles[1].bConnectOutLine, "bubble 1 reached the right edge")
pushes = #filmWords - pushes
Driver.Check(pushes >= 1 and pushes <= 3, "in a few presses: " .. pushes)
Driver.Check(bubbles[1].curType == look, "one look until it dissolves")
Driver.Check(bubbles[1].uiDissolve.transitionTexture.name == "edge_right", "the right edge's pattern: "
  .. bubbles[1].uiDissolve.transitionTexture.name)
Driver.Check(within(2, function() return not bubbles[1].gameObject.activeSelf end), "bubble 1 hidden after its dissolve")
-- A dissolving bubble takes no presses: bubble 2 to the bottom edge.
pushTo(bubbles[2], bubbles[2].transform.localPosition.x, rect.yMin, 20)
Driver.Check(bubbles[2].uiDissolve.transitionTexture.name == "edge_bottom", "the bottom edge's pattern")
local n = #filmWords
push(bubbles[2], 0, 10)
Driver.Check(#filmWords == n, "a dissolving bubble takes no press")
-- Bubble 3 dragged to just outside both the left and the bottom zone, then on diagonally
-- into the corner: left is tested first.
local d = bubbles[3].outSize
dragTo(bubbles[3], rect.xMin + d + 3, rect.yMin + d + 3)
local p3 = bubbles[3].transform.localPosition
Driver.Check(not bubbles[3].bConnectOutLine and drive.near(p3.x, rect.xMin + d + 3, 1) and drive.near(p3.y, rect.yMin + d + 3, 1),
  string.format("bubble 3 dragged outside both zones: %.1f, %.1f", p3.x, p3.y))
dragTo(bubbles[3], rect.xMin, rect.yMin)
Driver.Check(bubbles[3].bConnectOutLine and bubbles[3].uiDissolve.transitionTexture.name == "edge_left",
  "a bubble dragged into the corner takes the left edge's pattern")
Driver.Check(within(2, function() return G.repair == nil end), "the repair ended: " .. drive.joined(r.words))

-- Every report of the film passed on unchanged, in order; "BubbleAllKilled" once, last.
local bubbleWords = {}
for i = 3, #r.words do bubbleWords[#bubbleWords + 1] = r.words[i] end
Driver.Check(drive.joined(bubbleWords) == drive.joined(filmWords), "the film's reports passed on: " .. drive.joined(r.words))
local killed = 0
for _, w in ipairs(bubbleWords) do
  Driver.Check(w == "BubblePush" or w == "BubbleKilled" or w == "BubbleAllKilled", "word " .. w)
  if w == "BubbleKilled" then killed = killed + 1 end
end
Driver.Check(killed == 3 and bubbleWords[#bubbleWords] == "BubbleAllKilled" and bubbleWords[#bubbleWords - 1] == "BubbleKilled"
  and not drive.joined(bubbleWords, 1):find("BubbleAllKilled.+"), "three kills, then BubbleAllKilled once: " .. drive.joined(bubbleWords))
Driver.Check(stepAtEnd == Game.ScreenBubbleModule.ModuleStep.END_STEP, "step 2 at the end")
Driver.Frames(1)
Driver.Check(G.hint == "Repair done!", "hint: " .. tostring(G.hint))
drive.toMenu(G)

-- A film laid with no bubble template: no bubbles, "PutDownOK" 2.5 s after the call.
-- On the menu's idle phone, with the menu's buttons put away (touches on them are UI's).
G.menu.transform:Find("Buttons").gameObject:SetActive(false)
cam = Engine.Camera.main
local phone = G.stage.transform:Find("Phone(Clone)").gameObject
phone.transform.localEulerAngles = Driver.Game().require("Repairs.GlassFilm").SCREEN_UP
local protector = phone:AddComponent(Game.ScreenProtectorModule)
local words = {}
protector:InitCallBack(function(w) words[#words + 1] = w end)
protector:ReadyGlassFilm("Repair/GlassFilm.prefab", "Repair/FilmOutline.prefab", 700, 1380)
local bare = layFilm(protector, phone.transform:Find("Phone_glassfilm"))
Driver.Check(within(1, function() return words[1] == "PutInOK" end), "PutInOK")
local t0 = Engine.Time.time
protector:PutDownGlassFilm("")
Driver.Check(within(3, function() return words[2] == "PutDownOK" end), "PutDownOK")
local took = Engine.Time.time - t0
Driver.Check(math.abs(took - 2.5) < 0.05, "PutDownOK 2.5 s after the call: " .. took)
Driver.Check(bare.bubbleCount == 0 and not bare.transform:Find("BubbleCanvas").gameObject.activeSelf,
  "no bubbles, the bubble canvas stays hidden")
G.ShowMenu()
