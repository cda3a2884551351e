// Lua bindings of the engine and the client: the global tables `Engine` and `Game`.
//
// One file per bound folder (<Folder>Bindings.cpp, engine folders as Engine<Folder>), each
// with one register function that binds that folder's classes into a Lua state (see
// docs/lua-api.md for the pattern). RegisterLuaBindings runs them all, bases before
// subclasses; a folder that fails to bind logs one error line and the others still bind.
#pragma once

#include <lua.hpp>

namespace client {

// Binds every module into L (the game's environment and the driver's).
void RegisterLuaBindings(lua_State* L);

namespace bindings {
// One per bound folder, in the order RegisterLuaBindings runs them.
void RegisterEngineCoreVectors(lua_State* L);  // engine/core: Vector2, Vector3, Vector4, Quaternion
void RegisterEngineCore(
    lua_State* L);  // engine/core: Color, Rect, objects, scenes, Time, Application, Screen, Debug
void RegisterEngineRender(lua_State* L);  // engine/render: Camera, Ray, Light, Texture2D, SkinnedMeshRenderer
void RegisterEngineAnim(lua_State* L);    // engine/anim: curves, clips, controllers, Animator, Animation,
                                          // LookAtConstraint
void RegisterEngineAnimSkeleton(lua_State* L);  // engine/anim: skeletons, their states and tracks
void RegisterEngineParticles(lua_State* L);     // engine/particles: ParticleSystem and its modules
void RegisterEngineAssets(lua_State* L);        // engine/assets: TextAsset, AssetBundle
void RegisterEngineUI(lua_State* L);            // engine/ui: rectangles, canvases, graphics
void RegisterEngineUIControls(lua_State* L);    // engine/ui: selectables, buttons, toggles, sliders
void RegisterEngineUIEvents(lua_State* L);  // engine/ui: event system, scroll views, masks, layouts, dissolve
void RegisterEnginePlatform(lua_State* L);  // engine/platform: PlayerPrefs
void RegisterEngineInput(lua_State* L);     // engine/input: Input, Touch, keys
void RegisterEnginePhysics(
    lua_State* L);  // engine/physics: LayerMask, Physics, colliders, Rigidbody, Physics2D
void RegisterEngineAudio(lua_State* L);  // engine/audio: AudioClip, AudioSource, AudioListener
void RegisterShaper(lua_State* L);       // shaper: ArabicShaper
void RegisterPaint(
    lua_State* L);  // paint: PaintBrush, PaintSurface, ChangeCounter, ScreenPainter, DecalPainter
void RegisterFramework(
    lua_State* L);  // framework: Messenger, LuaUpdater, WebRequestHandle, ContentManifest, NoticeTip
void RegisterCore(lua_State* L);    // core: Setting, ChannelManager, channels, CustomDataStructHelper
void RegisterAssets(lua_State* L);  // assets: AssetBundleManager, loaders, CryptorUtils
void RegisterUtil(lua_State* L);    // util: MessengerHelper, ConfigUtils, helpers, translation, screenshots
void RegisterScript(lua_State* L);  // script: LuaManager, LuaEnv
void RegisterAudio(lua_State* L);   // audio: AudioPlayer, VibrationController
void RegisterSdk(lua_State* L);     // sdk: QuilloSDKHelper, AndroidSDKHelper
void RegisterDiag(lua_State* L);    // diag: LoggerHelper, DebuggerLog, MyDebug
void RegisterStage(
    lua_State* L);  // stage: InputUtils, RayCastObject, stage cameras, finger guides, characters
void RegisterRepair(lua_State* L);       // repair: the repair modules
void RegisterRepairParts(lua_State* L);  // repair: the modules' parts, canvases and events
void RegisterUI(
    lua_State* L);  // ui: ArabicUtilities, the UI toolkit (effects, scroll views, fade, guide mask)
void RegisterUISprites(lua_State* L);   // ui: the sprite players and their state records
void RegisterUIListener(lua_State* L);  // ui: EventTriggerListener
void RegisterUpdate(lua_State* L);      // update: BuildUtils, AssetbundleUpdater
void RegisterLaunch(lua_State* L);      // launch: GameLaunch
void RegisterDatastruct(lua_State* L);  // datastruct: StreamBufferPool, StreamBuffer, BinaryReader/Writer
void RegisterNet(lua_State* L);         // net: GameServerClient, HjTcpNetwork, NetWorkState
}  // namespace bindings

}  // namespace client
