-- The sample game's publisher flows against the shipped simulator file (all succeed) and the
-- testers' console: the SDK initialises, the menu's video button grants a hint, F12 and a
-- four-finger tap toggle the console, which lists the game's errors with repeat counts.

local drive = require("lib.repair_drive")
local G = drive.gameMain()
local sdk = Game.QuilloSDKHelper.Instance

Driver.Check(Driver.Until(function() return sdk.bInitSuccess end, 300), "the SDK initialises")
Driver.Check(sdk.userUniqueID == "desktop-player" and sdk.abValue == "a", "identifiers and A/B value: " .. sdk.userUniqueID)
Driver.Check(sdk:GetAgeLimitTips() ~= "", "age-limit tips")

-- The video button: load, show, watch to the end, hint.
local uiCamera = Engine.GameObject.Find("UIRoot/UICamera"):GetComponent(Engine.Camera)
local button = G.MenuButton("AdButton")
Driver.Check(button ~= nil, "the menu has a video button")
local p = uiCamera:WorldToScreenPoint(button.position)
Driver.TouchBegin(0, p.x, p.y)
Driver.Frames(1)
Driver.TouchEnd(0, p.x, p.y)
local AdHint = Driver.Game().require("Menu.AdHint")
Driver.Check(Driver.Until(function() return AdHint.granted == 1 end, 600), "the watched video grants the hint: " .. tostring(AdHint.lastWord))
Driver.Check(G.hint == AdHint.HINT, "the hint is shown: " .. tostring(G.hint))
-- Later videos give the hint of the first repair not finished yet.
G.progress.finished.chip, G.progress.finished.battery = 1, 1
Driver.Check(AdHint.HintFor(G) == AdHint.HINTS.screenclean, "the next unfinished repair's hint: " .. AdHint.HintFor(G))
G.progress.finished.chip, G.progress.finished.battery = nil, nil
-- In a repair, its "HintButton" plays the video for that repair's hint.
G.StartRepair("unlock")
Driver.Frames(2)
local hintButton = G.menu.transform:Find("HintButton")
Driver.Check(hintButton ~= nil and hintButton.gameObject.activeInHierarchy, "the repair's video-hint button")
local h = uiCamera:WorldToScreenPoint(hintButton.position)
Driver.TouchBegin(0, h.x, h.y)
Driver.Frames(1)
Driver.TouchEnd(0, h.x, h.y)
Driver.Check(Driver.Until(function() return AdHint.granted == 2 end, 600), "the second video: " .. tostring(AdHint.lastWord))
Driver.Check(G.hint == AdHint.HINTS.unlock, "the running repair's hint: " .. tostring(G.hint))
G.LeaveRepair()
Driver.Frames(1)
Driver.Check(not hintButton.gameObject.activeInHierarchy, "put away on the menu")
Driver.Check(sdk:GetAdRitId() == "desktop-reward-hint", "the placement id of the settings: " .. sdk:GetAdRitId())

-- The console: hidden, yet collecting; F12 shows it, four fingers hide it.
local console = Engine.GameObject.Find("UIRoot/LaunchLayer/UIDebuggerLog(Clone)")
Driver.Check(console ~= nil, "the console is there from the start")
local group = console:GetComponent(Engine.CanvasGroup)
local text = console.transform:Find("Scroll/Content").gameObject:GetComponent(Engine.Text)
Driver.Check(group.alpha == 0, "hidden at first")
for _ = 1, 3 do Engine.Debug.LogError("driver: the same error") end
Game.LoggerHelper.LogToMainThread(Game.LOG_TYPE.LOG_ERR, "driver: from the queue")
Game.LoggerHelper.LogToMainThread(Game.LOG_TYPE.LOG, "driver: plain, dropped")
Driver.Frames(2)
Driver.Check(text.text:find("driver: the same error</color> : ", 1, true) ~= nil, "the error is listed: " .. text.text)
Driver.Check(text.text:find("<color=#FFFFFFFF>3</color>", 1, true) ~= nil, "with its count: " .. text.text)
Driver.Check(text.text:find("driver: from the queue", 1, true) ~= nil, "queued errors reach the console")
Driver.Check(text.text:find("plain, dropped", 1, true) == nil, "plain queued lines are dropped")

Driver.KeyDown(Engine.KeyCode.F12)
Driver.Frames(2)
Driver.KeyUp(Engine.KeyCode.F12)
Driver.Check(group.alpha == 1 and group.blocksRaycasts, "F12 shows the console")
Driver.Check(console.transform:GetSiblingIndex() == console.transform.parent.childCount - 1, "on top of the menu")
for f = 0, 3 do Driver.TouchBegin(f, 100 + 100 * f, 900) end
Driver.Frames(2)
for f = 0, 3 do Driver.TouchEnd(f, 100 + 100 * f, 900) end
Driver.Frames(2)
Driver.Check(group.alpha == 0 and not group.blocksRaycasts, "a four-finger tap hides it")

-- F11: the status overlay with its lines.
Driver.KeyDown(Engine.KeyCode.F11)
Driver.Frames(2)
Driver.KeyUp(Engine.KeyCode.F11)
Driver.Frames(1)
Driver.Check(Game.MyDebug.isShow, "F11 shows the overlay")
Driver.Check(Engine.GameObject.Find("MyDebug"):GetComponent(Game.MyDebug) ~= nil, "the overlay's object")
