-- Boots the client on the built-in sample content, then requires modules from the
-- enciphered Lua package inside the game's environment and checks what comes back.

local booted = Driver.Until(function()
  local g = Driver.Game()
  return g ~= nil and g.GameMain ~= nil
end, 900)
Driver.Check(booted, "the boot loaded the Lua package and ran GameMain")

local host = Game.LuaManager.Instance
Driver.Check(host.AssetbundleName == "lua.assetbundle", "the Lua package is " .. tostring(host.AssetbundleName))
Driver.Check(Driver.Until(function() return host.HasGameStart end, 300), "the updater started the game")

local g = Driver.Game()
local function logged(text)
  local n = 0
  for _, line in ipairs(Driver.LogLines()) do
    if line == text then n = n + 1 end
  end
  return n
end
Driver.Check(logged("Common.Main loaded") == 1, "Common.Main ran once at start-up")
Driver.Check(logged("GameMain.Start: the game has started") == 1, "GameMain.Start() ran once")

-- require gives the module that the package holds.
local GameMain = g.require("GameMain")
Driver.Check(GameMain == g.GameMain, "require('GameMain') is the GameMain table")
Driver.Check(g.type(GameMain.Start) == "function" and g.type(GameMain.OnSceneLoaded) == "function",
  "GameMain defines its entry points")
-- The game runs sandboxed: no files, commands or native libraries.
Driver.Check(g.io == nil and g.os.execute == nil and g.package.loadlib == nil and g.debug.getinfo == nil,
  "the game's environment is sandboxed")

-- A fresh require reads the script from the asset cache again.
g.package.loaded["Common.Main"] = nil
Driver.Check(g.require("Common.Main") == true, "Common.Main loads again")
Driver.Check(logged("Common.Main loaded") == 2, "and runs again")

-- A module that is not in the package: the loader's error line, and require fails.
local ok, err = g.pcall(g.require, "No.Such.Module")
Driver.Check(not ok and err:find("module 'No.Such.Module' not found", 1, true), tostring(err))
Driver.Check(logged("MapAssetPath failed : Lua/No/Such/Module.lua.bytes") == 1, "the mapping error was logged")

-- The native protocol-buffers module is built in.
local pb = g.require("pb")
Driver.Check(g.type(pb.encode) == "function" and g.type(pb.decode) == "function", "require('pb')")

-- The game keeps running frame after frame.
local frame = Engine.Time.frameCount
Driver.Frames(10)
Driver.Check(Engine.Time.frameCount == frame + 10, "ten more frames")
