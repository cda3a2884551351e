-- The sample repair templates driven from Lua: the hand's animator plays "grab", "idle1" and
-- "release" into visibly different poses, with its clip events; an event added at run time
-- reaches a script; the spray tool presses and sprays; the dust, smoke and power effects play.

local drive = require("lib.repair_drive")
drive.gameUp()

local spawn = drive.spawn
local function near(a, b, eps) return math.abs(a - b) <= (eps or 0.5) end
local function angle(a) return (a + 180) % 360 - 180 end
local function logged(fragment)
  for _, line in ipairs(Driver.LogLines()) do
    if line:find(fragment, 1, true) then return true end
  end
  return false
end

-- The hand.
local hand = spawn("Repair/Hand.prefab")
local animator = hand:GetComponentInChildren(Engine.Animator)
Driver.Check(animator ~= nil, "the hand has an animator")
local clips = {}
for _, c in ipairs(animator.runtimeAnimatorController.animationClips) do clips[c.name] = c end
Driver.Check(clips.hand_grab and clips.hand_idle1 and clips.hand_release, "the controller lists its clips by name")

local index = hand.transform:Find("Palm/Index")
local thumb = hand.transform:Find("Palm/Thumb")
local events = {}
local listener = hand:AddComponent(Engine.AnimationEventListener)
for _, name in ipairs({"OnHandGrabbed", "OnHandReleased", "ClipEvent"}) do
  listener:On(name, function(e) events[#events + 1] = name .. ":" .. e.stringParameter end)
end

Driver.Frames(2)
Driver.Check(animator:GetCurrentAnimatorStateInfo(0):IsName("idle1"), "the hand starts in idle1")
local poses = {}
for _, state in ipairs({"grab", "idle1", "release"}) do
  animator:Play(state)
  Driver.Seconds(0.6)
  local info = animator:GetCurrentAnimatorStateInfo(0)
  Driver.Check(info:IsName(state), "playing " .. state)
  poses[state] = {angle(index.localEulerAngles.x), angle(thumb.localEulerAngles.z)}
end
Driver.Check(near(poses.grab[1], 85) and near(poses.grab[2], -35), "grab closes the fingers: " .. poses.grab[1])
Driver.Check(near(poses.idle1[1], 5) and near(poses.idle1[2], 20), "idle1 opens them: " .. poses.idle1[1])
Driver.Check(near(poses.release[1], -25) and near(poses.release[2], 45), "release spreads them: " .. poses.release[1])
Driver.Check(#events == 2 and events[1] == "OnHandGrabbed:" and events[2] == "OnHandReleased:",
  "the clip events reached the script once each: " .. table.concat(events, ","))

-- An event added at run time to a clip, by time, function name and parameter.
clips.hand_idle1:AddEvent(0.3, "ClipEvent", "tick")
animator:Rebind()
events = {}
animator:Play("idle1", 0, 0)
Driver.Seconds(0.5)
Driver.Check(#events == 1 and events[1] == "ClipEvent:tick", "the run-time event fired once: " .. table.concat(events, ","))

-- An unknown state: one warning with its name, nothing changes.
animator:Play("dance")
Driver.Check(logged("has no state 'dance'"), "the unknown state was reported")
Driver.Check(animator:GetCurrentAnimatorStateInfo(0):IsName("idle1"), "still in idle1")

-- The spray tool: "press" moves the trigger, the spray particles play and stop.
local spray = spawn("Repair/SprayTool.prefab")
local sprayAnimator = spray:GetComponent(Engine.Animator)
local particles = spray:GetComponentInChildren(Engine.ParticleSystem)
local trigger = spray.transform:Find("Trigger")
Driver.Check(particles ~= nil and not particles.isPlaying, "the spray waits to be played")
sprayAnimator:Play("press")
particles:Play()
Driver.Seconds(0.5)
Driver.Check(near(trigger.localPosition.y, 0.27, 0.001), "press moved the trigger: " .. trigger.localPosition.y)
Driver.Check(particles.particleCount > 10, "the spray emits: " .. particles.particleCount)
particles:Stop()
sprayAnimator:Play("pine")
Driver.Seconds(0.5)
Driver.Check(near(trigger.localPosition.y, 0.32, 0.001) and not particles.isEmitting, "pine released the trigger")

-- The effects.
local dust = spawn("Repair/Dust.prefab"):GetComponent(Engine.ParticleSystem)
local smoke = spawn("Repair/Smoke.prefab"):GetComponent(Engine.ParticleSystem)
local power = spawn("Repair/Power.prefab")
dust:Play()
Driver.Seconds(0.3)
Driver.Check(dust.particleCount >= 12, "dust bursts: " .. dust.particleCount)
Driver.Check(smoke.isPlaying and smoke.particleCount > 0, "smoke plays on awake")
local light = power:GetComponent(Engine.Light)
local flicker = power:GetComponent(Engine.Animation)
Driver.Check(light.type == Engine.LightType.Point and flicker.isPlaying, "the power light flickers")
local seen = {}
for _ = 1, 20 do
  Driver.Frames(1)
  seen[string.format("%.1f", light.intensity)] = true
end
local kinds = 0
for _ in pairs(seen) do kinds = kinds + 1 end
Driver.Check(kinds >= 3, "the light's intensity changes")
Driver.Check(power:GetComponent(Engine.ParticleSystem).particleCount > 0, "sparks fly")
smoke:Stop(true, Engine.ParticleSystemStopBehavior.StopEmittingAndClear)
Driver.Check(smoke.particleCount == 0, "smoke cleared")

-- A clip built from Lua, played by a legacy animation.
local curve = Engine.AnimationCurve({Engine.Keyframe(0, 0), Engine.Keyframe(1, 2)})
Driver.Check(near(curve:Evaluate(0.5), 1, 1e-6), "the curve evaluates: " .. curve:Evaluate(0.5))
local clip = Engine.AnimationClip("slide")
clip.wrapMode = Engine.WrapMode.ClampForever
clip:SetCurve("", nil, "localPosition.x", Engine.AnimationCurve.Linear(0, 0, 1, 4))
local slider = Engine.GameObject("Slider")
local legacy = slider:AddComponent(Engine.Animation)
legacy:AddClip(clip, "slide")
Driver.Check(legacy:Play("slide") and legacy:IsPlaying("slide"), "the legacy animation plays the Lua clip")
legacy:GetState("slide").speed = 2
Driver.Seconds(0.25)
Driver.Check(near(slider.transform.localPosition.x, 2, 0.15), "the clip moves the object: " .. slider.transform.localPosition.x)
legacy:Stop()
Driver.Check(not legacy.isPlaying, "stopped")
