-- The Lua bridge inside the running client: engine objects, components by class, value
-- types, destroyed objects, and the message broadcaster between the game and the driver.

local drive = require("lib.repair_drive")
drive.gameUp()
local g = Driver.Game()

-- Objects made in the game's environment are the same objects here.
g.Engine.GameObject("FromGame").transform.localPosition = g.Engine.Vector3(1, 2, 3)
local go = Engine.GameObject.Find("FromGame")
Driver.Check(go ~= nil and go.transform.localPosition == Engine.Vector3(1, 2, 3), "one scene, two environments")
Driver.Check(go:GetComponent(Engine.Transform) == go.transform, "components by class")

-- A destroyed object raises an error naming it, in the game's environment too.
Engine.Object.Destroy(go)
Driver.Frames(1)
Driver.Check(Engine.Object.IsNull(go), "destroyed at the end of the frame")
local ok, err = g.pcall(function() end)
Driver.Check(ok, "pcall crosses")
g.doomed = go
ok, err = g.pcall(g.load("return doomed.name"))
Driver.Check(not ok and err:find("the GameObject has been destroyed", 1, true), tostring(err))

-- The message broadcaster: a driver listener hears a broadcast from the game.
local heard = {}
Game.Messenger.AddListener("DriverProbe", function(a, b, c) heard[#heard + 1] = table.concat({tostring(a), tostring(b), tostring(c)}, ",") end)
g.Game.Messenger.Broadcast("DriverProbe", 7, "seven", true)
Driver.Check(#heard == 1 and heard[1] == "7,seven,true", heard[1])
Driver.Check(Engine.GameObject.Find("MessengerHelper") ~= nil, "the broadcaster's helper exists")
