-- Run twice on one data folder: the first launch opens the settings with touches, turns the
-- music and the vibration off and picks Persian (each applied at once); the second finds them
-- in the preferences and applied from the start. The sounds stay on.
-- The "Translate the hint" row says in one line that no translation service is set.
Driver.Check(Driver.Until(function()
  local g = Driver.Game()
  return g ~= nil and g.GameMain ~= nil and g.GameMain.menu ~= nil
end, 900), "the game is up")
Driver.Frames(2)
Engine.Input.pointerFamily = Engine.PointerFamily.Touch
local G = Driver.Game().GameMain
-- The first start's guide: a tap outside its hole ends it.
Driver.Check(Driver.Until(function() return G.guide ~= "pending" end, 60), "the guide is decided")
if G.guide == "shown" then
  Driver.TouchBegin(0, 8, 8)
  Driver.Frames(1)
  Driver.TouchEnd(0, 8, 8)
  Driver.Frames(2)
end
local Lang = Driver.Game().require("Menu.Lang")
local audio = Game.AudioPlayer.Instance
local haptics = Game.VibrationController.Instance
local uiCamera = Engine.GameObject.Find("UIRoot/UICamera"):GetComponent(Engine.Camera)
local function tap(t)
  local s = uiCamera:WorldToScreenPoint(t.position)
  Driver.TouchBegin(0, s.x, s.y)
  Driver.Frames(1)
  Driver.TouchEnd(0, s.x, s.y)
  Driver.Frames(1)
end
local function logHas(text)
  for _, l in ipairs(Driver.LogLines()) do if l:find(text, 1, true) then return true end end
  return false
end
local function label(t) return t:Find("Text").gameObject:GetComponent(Engine.Text).text end
local persianChip = Game.ArabicUtilities.GetPersianText("تعمیر تراشه")
local chip = G.MenuButton("ChipButton")

if Engine.PlayerPrefs.GetString("Settings-Language", "") == "" then
  Driver.Check(not audio.MusicMute and not audio.SoundMute and haptics.vibrate, "first launch: all on")
  Driver.Check(label(chip) == "Chip repair", "first launch: English")
  tap(G.menu.transform:Find("Buttons/SettingsButton"))
  local panel = G.menu.transform:Find("Settings")
  Driver.Check(panel ~= nil, "the settings are open")
  local rows = panel:Find("Panel")
  Driver.Check(label(rows:Find("MusicButton")) == "Music: On", "music row: " .. label(rows:Find("MusicButton")))
  tap(rows:Find("MusicButton"))
  Driver.Check(audio.MusicMute and label(rows:Find("MusicButton")) == "Music: Off", "the music is off at once")
  tap(rows:Find("VibrationButton"))
  Driver.Check(not haptics.vibrate, "the vibration is off at once")
  tap(rows:Find("LanguageButton"))
  Driver.Check(Lang.current == "zh" and label(chip) == "芯片修理", "Simplified Chinese at once: " .. label(chip))
  tap(rows:Find("LanguageButton"))
  Driver.Check(Lang.current == "fa" and label(chip) == persianChip, "Persian, shaped, at once: " .. label(chip))
  Driver.Check(label(chip) ~= "تعمیر تراشه", "the Persian is in joined forms, not as typed")
  -- The web translation of the hint: no service is set here, and the hint line says so.
  tap(rows:Find("TranslateButton"))
  Driver.Check(G.menu.transform:Find("Hint").gameObject.activeInHierarchy, "the hint line shows over the panel")
  local hint = G.menu.transform:Find("Hint").gameObject:GetComponent(Engine.Text).text
  Driver.Check(hint == Lang.Tr("Translation: no service is set, or it did not answer") and hint ~= "Translation: no service is set, or it did not answer",
    "no translation service, said in Persian: " .. hint)
  Driver.Check(logHas("BaiduTranslate failed"), "and why, in the log")
  tap(rows:Find("CloseButton"))
  Driver.Check(Driver.Until(function() return G.menu.transform:Find("Settings") == nil end, 10), "closed")
  Driver.Check(not audio.SoundMute, "the sounds stay on")
else
  Driver.Check(audio.MusicMute and not audio.SoundMute and not haptics.vibrate, "second launch: music and vibration off")
  Driver.Check(Lang.current == "fa" and label(chip) == persianChip, "second launch: Persian: " .. label(chip))
  -- The menu's line names the next repair in Persian, pattern and name shaped as one line.
  G.SetHint(G.NEXT_HINT, "Chip repair")
  local line = G.menu.transform:Find("Hint").gameObject:GetComponent(Engine.Text).text
  Driver.Check(line == Game.ArabicUtilities.GetPersianText("بعدی: تعمیر تراشه") and G.hint == "Next: Chip repair",
    "the next repair in Persian: " .. line)
end
