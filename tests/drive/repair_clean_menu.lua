-- The sample game's three cleanings played from the menu by touches alone: "Screen
-- cleaning", "Phone cleaning" and "Back cleaning", each dragged over its surface until its
-- words arrive, with CleanValue falling as the strokes go on (the menu's progress bar
-- filling), a hint per word, and back to the menu at the end. The spray can hisses at each
-- press (a timed event of its "spray_press" clip).

local drive = require("lib.repair_drive")
local G = drive.gameMain()
local uiCamera = Engine.GameObject.Find("UIRoot/UICamera"):GetComponent(Engine.Camera)
local buttons = G.menu.transform:Find("Buttons")
local hint = G.menu.transform:Find("Hint").gameObject:GetComponent(Engine.Text)
local joined = drive.joined

local function press(name, label)
  Driver.Check(buttons.gameObject.activeInHierarchy, "the menu is up")
  local b = G.MenuButton(name)
  Driver.Check(b ~= nil and b:Find("Text").gameObject:GetComponent(Engine.Text).text == label, "the button reads " .. label)
  local s = uiCamera:WorldToScreenPoint(b.position)
  Driver.TouchBegin(0, s.x, s.y)
  Driver.Frames(1)
  Driver.TouchEnd(0, s.x, s.y)
  Driver.Frames(2)
  local r = G.repair
  Driver.Check(r ~= nil and r.module ~= nil, label .. " started")
  -- CleanValue as each word is sent (the module may be gone right after the last one).
  r.atWord = {}
  local word = r.Word
  r.Word = function(w)
    r.atWord[w] = r.module.CleanValue
    word(w)
  end
  return r
end

-- Drags over `part` until `word` arrives; CleanValue falls row by row on the way and is
-- below 0.05 when the word is sent.
local function scrub(r, part, word)
  local x0, y0, x1, y1 = drive.screenRect(Engine.Camera.main, part)
  local module = r.module
  local function done() return r.atWord[word] ~= nil end
  local values = {module.CleanValue}
  local function row() if not done() then values[#values + 1] = module.CleanValue end end
  for _ = 1, 4 do
    if done() then break end
    drive.dragRows(x0, y0, x1, y1, done, row)
  end
  Driver.Check(done(), word .. " after a few passes: " .. joined(r.words) .. " CleanValue " .. values[#values])
  Driver.Check(#values >= 4 and values[3] < values[1] and values[#values] < values[3], "CleanValue falls row by row: "
    .. table.concat(values, " "))
  for i = 2, #values do
    Driver.Check(values[i] <= values[i - 1] + 1e-6, "CleanValue never rises: " .. table.concat(values, " "))
  end
  Driver.Check(r.atWord[word] < 0.05, "clean enough at " .. word .. ": " .. r.atWord[word])
end

local function untilStep(r, step, what)
  Driver.Check(Driver.Until(function() return r.module.Step == step end, 300), what .. ": " .. joined(r.words))
end

local function backToMenu(r, words, toolPath)
  Driver.Check(Driver.Until(function() return G.repair == nil end, 300), "the repair ended: " .. joined(r.words))
  Driver.Frames(1)
  Driver.Check(joined(r.words) == words, "the words in order: " .. joined(r.words))
  drive.toMenu(G)
  Driver.Check(buttons.gameObject.activeInHierarchy and hint.text == "Next: Chip repair", "back to the menu, the next repair: " .. hint.text)
  Driver.Check(G.menu.transform:Find("CleanProgress(Clone)") == nil, "the progress bar went")
  Driver.Check(Engine.GameObject.Find("RepairStage(Clone)/" .. toolPath) == nil, "the tool went with the stage")
end

-- Screen cleaning: the dirty film wiped, the clean screen in place.
local r = press("ScreenCleanButton", "Screen cleaning")
local Step = Game.ScreenCleanModule.ModuleStep
Driver.Check(hint.text == "Wipe the screen clean", "hint: " .. hint.text)
local screen = r.phone.transform:Find("Phone_screen")
Driver.Check(screen:GetChild(0).name == "Dirt(Clone)", "the dirty film is the screen's first child")
untilStep(r, Step.CLEAN_STEP, "the cloth is in")
Driver.Check(r.module.CleanValue == 0, "CleanValue is 0 when the cloth arrives")
Driver.Frames(1)
Driver.Check(r.module.CleanValue > 0.9, "the first measurement: nearly all dirty: " .. r.module.CleanValue)
Driver.Frames(1)
Driver.Check(r.progress ~= nil and r.progress.fillAmount < 0.1, "the progress bar starts empty")
scrub(r, screen, "CleanOK")
Driver.Check(r.progress.fillAmount > 0.95, "the progress bar is full: " .. r.progress.fillAmount)
Driver.Check(r.module.Step == Step.END_STEP and hint.text == "Spotless! The screen lights up", "clean: " .. hint.text)
Driver.Check(Driver.Until(function() return r.words[#r.words] == "CleanEnd" end, 120), "the clean screen is in")
backToMenu(r, "CleanOK CleanEnd", "WipeTool(Clone)")

-- Phone cleaning: spray, wipe the foam, the clean screen.
r = press("PhoneCleanButton", "Phone cleaning")
Step = Game.PhoneCleanModule.ModuleStep
Driver.Check(hint.text == "Spray foam over the screen", "hint: " .. hint.text)
screen = r.phone.transform:Find("Phone_screen")
untilStep(r, Step.SPARY_STEP, "the spray is in")
Driver.Frames(1)
Driver.Check(r.module.CleanValue > 0.9, "nothing sprayed yet: " .. r.module.CleanValue)
local sounds = {}
local play = G.PlaySound
G.PlaySound = function(path)
  sounds[#sounds + 1] = path
  play(path)
end
scrub(r, screen, "SparyScreenOK")
G.PlaySound = play
local hisses = select(2, table.concat(sounds, " "):gsub("Audio/Spray.wav", ""))
Driver.Check(hisses >= 1 and #r.clipWords == hisses and r.clipWords[1] == "SprayHiss",
  "a hiss per press of the spray: " .. table.concat(sounds, " ") .. " / " .. drive.joined(r.clipWords or {}))
Driver.Check(r.module.Step >= Step.SPARYOK_STEP and hint.text == "Now wipe the foam off", "sprayed: " .. hint.text)
untilStep(r, Step.CLEAN_STEP, "the cloth is in")
Driver.Check(screen:Find("Foam(Clone)") ~= nil and screen:Find("SprayLayer") == nil, "the foam layer replaced the spray layer")
Driver.Check(r.stage.transform:Find("SprayTool(Clone)") == nil and r.stage.transform:Find("WipeTool(Clone)") ~= nil,
  "the cloth replaced the spray")
Driver.Frames(1)
Driver.Check(r.module.CleanValue > 0.9, "all foam: " .. r.module.CleanValue)
Driver.Frames(1)
Driver.Check(r.progress.fillAmount < 0.1, "the bar empties for the wiping: " .. r.progress.fillAmount)
local fills = {}
local word = r.Word
r.Word = function(w)
  if w == "CleanScreenOK" then fills[#fills + 1] = r.progress.fillAmount end
  word(w)
end
scrub(r, screen, "CleanScreenOK")
Driver.Check(fills[1] ~= nil and fills[1] > 0.9, "and follows it: " .. tostring(fills[1]))
backToMenu(r, "SparyScreenOK CleanScreenOK CompletePhoneClean", "WipeTool(Clone)")

-- Back cleaning: the dirt scrubbed off the back cover with the brush.
r = press("BackCleanButton", "Back cleaning")
Step = Game.BackCleanModule.ModuleStep
local back = r.phone.transform:Find("Phone_back")
Driver.Check(back:Find("Dirt(Clone)") ~= nil and hint.text == "Scrub the dirt off the back", "the dirt is on: " .. hint.text)
untilStep(r, Step.BACK_STEP, "the brush is in")
Driver.Check(r.module.CleanValue == 100, "100 until the first measurement")
Driver.Frames(1)
Driver.Check(r.module.CleanValue > 0.9 and r.module.CleanValue <= 1, "the first measurement: " .. r.module.CleanValue)
scrub(r, back, "CleanBackOK")
backToMenu(r, "CleanBackReady CleanBackOK CompleteBackClean", "Brush(Clone)")
