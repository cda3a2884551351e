-- Sound in the sample game: the menu's music loop, a tap sound on each tap-answering word of
-- a battery repair played by touches, the success sound at its end, and effect channels that
-- go when their clip has played. Each effect's moment is printed as
-- "audio-moment <path> <unscaled seconds>" for the check of the --audio wav: capture.

local drive = require("lib.repair_drive")
local G = drive.gameMain()
local player = Game.AudioPlayer.Instance
local music = player.musicSource

Driver.Check(music.isPlaying and music.loop, "the menu's music loops")
Driver.Check(music.clip ~= nil and music.clip.length > 1, "the music clip is loaded")
Driver.Seconds(0.5)
Driver.Check(player.MusicTime > 0, "the music plays on: " .. player.MusicTime)
print("audio-moment music-until " .. Engine.Time.unscaledTime)
player.MusicMute = true

-- Every effect the game plays, with its moment.
local played = {}
local play = G.PlaySound
G.PlaySound = function(path)
    played[#played + 1] = path
    print("audio-moment " .. path .. " " .. Engine.Time.unscaledTime)
    play(path)
end

local uiCamera = Engine.GameObject.Find("UIRoot/UICamera"):GetComponent(Engine.Camera)
local function touch(s)
    Driver.TouchBegin(0, s.x, s.y)
    Driver.Frames(1)
    Driver.TouchEnd(0, s.x, s.y)
    Driver.Frames(1)
end
touch(uiCamera:WorldToScreenPoint(G.MenuButton("BatteryButton").position))
Driver.Frames(1)
Driver.Check(G.repair ~= nil and G.repair.kind == "battery", "the battery repair started")
local r = G.repair
local phone = r.phone.transform
local stage = r.stage.transform
local place = phone:Find("Phone_battery").position
Driver.TouchBegin(0, 360, 400)
Driver.Frames(1)
Driver.TouchEnd(0, 360, 560)
Driver.Frames(1)
local targets = {
    [3] = function() return place end,
    [4] = function() return stage:Find("BatteryBox(Clone)/Good_battery").position end,
    [5] = function() return place end,
}
local channelsSeen = 0
local ok = Driver.Until(function()
    if G.repair == nil then return true end
    channelsSeen = math.max(channelsSeen, player.soundCount)
    local target = targets[r.module.m_step]
    if target then touch(Engine.Camera.main:WorldToScreenPoint(target())) end
    return false
end, 3000)
Driver.Check(ok, "the repair ended: " .. table.concat(r.words, " "))
Driver.Check(table.concat(played, " ") == "Audio/Tap.wav Audio/Tap.wav Audio/Tap.wav Audio/Success.wav",
    "a tap per tap-answering word, success at the end: " .. table.concat(played, " "))
Driver.Check(channelsSeen >= 1, "effects play on channels of their own")
Driver.Check(player.soundCount == 1, "the success sound plays: " .. player.soundCount)
Driver.Seconds(1.0)
Driver.Check(player.soundCount == 0, "effect channels go when their clip has played")
Driver.Check(music.isPlaying and music.volume == 0, "the muted music goes on silently")
player.MusicMute = false
Driver.Check(music.volume == player.MusicVolume, "unmuting gives the music its volume back")
print("audio-moment end " .. Engine.Time.unscaledTime)
