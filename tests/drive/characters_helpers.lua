-- The animation helpers from Lua: AnimationClipHandle adds "ClipEvent" events to the sample
-- hand's clips and sends their parameters to a script callback once per pass; AniCurve and
-- AniPath hold curves and waypoints that scripts read and write.
local drive = require("lib.repair_drive")
drive.gameUp()

local template = Game.AssetBundleManager.Instance:LoadAsset("Repair/Hand.prefab")
local hand = Engine.Object.Instantiate(template)
local animator = hand:GetComponentInChildren(Engine.Animator)
local got = {}
local handle = Game.AnimationClipHandle.Create(animator.gameObject, animator, function(p) got[#got + 1] = p end)
Driver.Check(handle ~= nil and handle.m_animator == animator, "a handle on the animator's object")
local names = handle:GetClipNames()
Driver.Check(#names == 3, "the controller's clips by name: " .. table.concat(names, ","))
local idle = animator:GetCurrentAnimatorStateInfo(0)
Driver.Check(idle:IsName("idle1") and idle.loop, "the hand idles in a loop")
local length = idle.length
handle:InitAnimationEvent("hand_idle1", length * 0.5, "tick")
handle:InitAnimationEvent("nope", 0.1, "never")
Driver.Seconds(length * 2 + 0.05)
Driver.Check(#got == 2 and got[1] == "tick" and got[2] == "tick", "once per pass: " .. table.concat(got, ","))
Engine.Object.Destroy(handle)
Driver.Seconds(length)
Driver.Check(#got == 2, "a destroyed handle calls no more")

local curve = Game.AniCurve("Swing")
curve.curves = {Engine.AnimationCurve.Linear(0, 0, 1, 2)}
curve.path = {Game.AniPath({Engine.Vector3(0, 0, 0), Engine.Vector3(1, 2, 3)})}
Driver.Check(math.abs(curve.curves[1]:Evaluate(0.5) - 1) < 1e-4, "curves read back")
Driver.Check(curve.path[1].wps[2].z == 3, "waypoints read back")
Driver.Check(curve:ToJson():find('"wps"', 1, true) ~= nil, "as JSON")
Engine.Object.Destroy(hand)
Driver.Frames(1)
