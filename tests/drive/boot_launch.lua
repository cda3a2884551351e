-- The boot of the built-in sample content in client mode, seen from a driver script:
-- the loading screen replaces the logo and gives way to the menu, the game starts with
-- content version 1.0.0, the
-- notice-tip dialog is gone, and the boot's helpers answer the scripts.

Driver.Check(Driver.Until(function()
  return Game.LuaManager.HasInstance and Game.LuaManager.Instance.HasGameStart
end, 600), "the updater started the game")

local find = Engine.GameObject.Find
Driver.Check(find("UIRoot/LogoLayer") == nil, "the logo is gone")
Driver.Check(find("UIRoot/UICamera") ~= nil, "the UI camera is back on")
-- The loading screen said "Entering the game..." and went when the game's menu came up.
Driver.Check(Game.GameLaunch.GetLanguage("10003", true) == "Entering the game...", "the entering line")
local loading = find("UIRoot/LaunchLayer/UILoading(Clone)")
Driver.Check(loading ~= nil, "the loading screen's object stays under the launch layer")
Driver.Check(find("UIRoot/LaunchLayer/UILoading(Clone)/ContentRoot") == nil, "its status line is gone under the menu")
Driver.Check(not loading:GetComponent(Engine.Image).enabled, "and its backdrop")
Driver.Check(find("UIRoot/LaunchLayer/UIRepairMenu(Clone)") ~= nil, "the menu is up")
Driver.Check(not Game.NoticeTip.HasInstance, "the notice-tip dialog was removed when the game started")
Driver.Check(Game.CustomDataStructHelper.HasInstance, "the data-structure helper was started")
Driver.Check(Game.ChannelManager.instance.resVersion == "1.0.0", "content version handed on")
Driver.Check(Game.ChannelManager.instance.packageName == "Test", "channel from package_name.bytes")

local lines = Driver.LogLines()
local function count(text)
  local n = 0
  for _, l in ipairs(lines) do if l == text then n = n + 1 end end
  return n
end
Driver.Check(count("Common.Main loaded") == 1, "Common.Main ran once")
Driver.Check(count("GameMain.Start: the game has started") == 1, "GameMain.Start() ran once")

-- The helpers of the boot, as the scripts call them.
Driver.Check(Game.BuildUtils.CheckIsNewVersion("1.2.3", "1.2.4"), "1.2.4 is newer than 1.2.3")
Driver.Check(not Game.BuildUtils.CheckIsNewVersion("2.0.0", "1.9.9"), "1.9.9 is not newer than 2.0.0")
Driver.Check(Game.BuildUtils.KBSizeToString(1536) == "1.5M", "1536 KB")
Driver.Check(Game.ArabicUtilities.GetPersianText("abc") == "abc", "Latin text is left alone")
local shaped = Game.ArabicUtilities.GetPersianText("\u{645}\u{64A} 12")
Driver.Check(shaped:find("\u{6F1}\u{6F2}", 1, true) ~= nil, "Persian digits")
Driver.Check(Game.ArabicShaper.Fix("\u{633}\u{644}\u{627}\u{645}") == "\u{FEE1}\u{FEFC}\u{FEB3}", "presentation forms, visual order")
local label = Engine.GameObject("Label"):AddComponent(Engine.Text)
Game.ArabicUtilities.SetArabicText(label, "\u{633}\u{644}\u{627}\u{645}")
Driver.Check(label.text == "\u{FEE1}\u{FEFC}\u{FEB3}", "SetArabicText shapes the label")
