// Lua bindings of the engine and the client: the global tables `Engine` and `Game`.
//
// One file per module, each with one register function that binds that module's classes
// into a Lua state (see docs/lua-api.md for the pattern). RegisterLuaBindings runs them all,
// bases before subclasses; a module that fails to bind logs one error line and the others
// still bind.
#pragma once

#include <lua.hpp>

namespace client {

// Binds every module into L (the game's environment and the driver's).
void RegisterLuaBindings(lua_State* L);

namespace bindings {
void RegisterEngineMath(lua_State* L);      // Vector2/3/4, Quaternion, Color, Rect
void RegisterEngineCore(lua_State* L);      // Object, GameObject, components, Transform, scenes
void RegisterEngineUI(lua_State* L);        // rectangles, canvases, graphics, controls, event system
void RegisterEngineRuntime(lua_State* L);   // Time, Application, Screen, Debug
void RegisterEnginePlatform(lua_State* L);  // PlayerPrefs
void RegisterLaunch(lua_State* L);          // Setting, ChannelManager, channels
void RegisterAssets(lua_State* L);          // AssetBundleManager, loaders, TextAsset, AssetBundle, CryptorUtils
void RegisterFramework(lua_State* L);       // Messenger, LuaUpdater
void RegisterUtil(lua_State* L);            // MessengerHelper
void RegisterScript(lua_State* L);          // LuaManager, LuaEnv
void RegisterEngineInput(lua_State* L);     // Input, Camera, Ray, LayerMask, Physics, colliders, Physics2D
void RegisterStage(lua_State* L);           // InputUtils, RayCastObject, stage cameras, finger guides, VibrationController
void RegisterBoot(lua_State* L);            // ArabicShaper, ArabicUtilities, BuildUtils, GameLaunch, AssetbundleUpdater, NoticeTip
void RegisterNet(lua_State* L);
void RegisterAnim(lua_State* L);            // curves, clips, Animator, Animation, ParticleSystem, Light             // GameServerClient, HjTcpNetwork, StreamBufferPool, StreamBuffer, NetWorkState
}  // namespace bindings

}  // namespace client
