// The pointer vocabulary (InputUtils, RayCastObject), the stage and shop cameras,
// CameraAdjust, the finger guides and CustomInputEvent; NpcAnimator, SkeletonUIAnimator,
// AnimationClipHandle, AniCurve and AniPath; AvatarControll, SkinMeshCombine and StaticMeshCombine.
#include <optional>
#include <string>
#include <tuple>

#include "bindings/Bindings.h"
#include "lua/BinderList.h"
#include "lua/Class.h"
#include "stage/AniCurve.h"
#include "stage/AnimationClipHandle.h"
#include "stage/AvatarControll.h"
#include "stage/CameraAdjust.h"
#include "stage/CustomInputEvent.h"
#include "stage/FingerMoveTip.h"
#include "stage/GameStageCamera.h"
#include "stage/InputUtils.h"
#include "stage/MeshCombine.h"
#include "stage/NpcAnimator.h"
#include "stage/RayCastObject.h"
#include "stage/SceneObjectFingerMove.h"
#include "stage/ShopStageCamera.h"
#include "stage/SkeletonUIAnimator.h"
#include "stage/UIFingerMove.h"

namespace client::bindings {

using namespace engine;

namespace {

using LuaHandler = std::function<void(lua::Value, PointerEventData*)>;

// A script callback (target, eventData); the target is the Lua value the script set.
CustomInputEvent::Handler Wrap(LuaHandler f) {
    // An empty script function must give an empty Handler, not a closure around nothing. The
    // clickHandle, downHandle and upHandle getters test the handler as a bool, and calling an
    // empty std::function throws std::bad_function_call.
    if (!f) return {};
    return [f = std::move(f)](const std::any& target, PointerEventData& e) {
        // The pointer form of any_cast returns null on an empty any or another type, where the
        // reference form would throw. A target that did not come from Lua therefore reaches the
        // script as a default lua::Value.
        const lua::Value* v = std::any_cast<lua::Value>(&target);
        // The event is passed by address, so the script works on the caller's own object and not
        // on a copy.
        f(v ? *v : lua::Value{}, &e);
    };
}

void BindCharacters(lua_State* L) {
    // The callback is no template field.
    lua::Class<NpcAnimator, MonoBehaviour>(L, "Game", "NpcAnimator")
        .Describe()
        .Field("npcCallBack", &NpcAnimator::npcCallBack);
    lua::Class<AniPath>(L, "Game", "AniPath").Describe();
    lua::Class<AniCurve, Object>(L, "Game", "AniCurve").Describe();
    lua::Class<AvatarControll>(L, "Game", "AvatarControll").Describe();
    // The components that bind themselves in their own files (VORNIX_LUA_CLASS).
    lua::RunBinders("stage", L);
}

}  // namespace

void RegisterStage(lua_State* L) {
    lua::Class<InputUtils>(L, "Game", "InputUtils").Describe();

    lua::Class<RayCastObject>(L, "Game", "RayCastObject")
        .Describe()
        // (hit, point): point is (0, 0, 0) when nothing is hit.
        .Static("RaycastMousePoint", [] {
            Vector3 p;
            bool ok = RayCastObject::RaycastMousePoint(p);
            return std::make_tuple(ok, p);
        });

    // Templates set the flag bEnableMove; scripts set EnableMove. The stage callback is no
    // template field.
    lua::Class<GameStageCamera, MonoBehaviour>(L, "Game", "GameStageCamera")
        .Describe()
        .Property("EnableMove", &GameStageCamera::EnableMove, &GameStageCamera::SetEnableMove)
        .Field("onChangeStage", &GameStageCamera::onChangeStage);

    lua::Class<ShopStageCamera, MonoBehaviour>(L, "Game", "ShopStageCamera")
        .Describe()
        .Property("EnableMove", &ShopStageCamera::EnableMove, &ShopStageCamera::SetEnableMove);

    lua::Class<CameraAdjust, MonoBehaviour>(L, "Game", "CameraAdjust");

    lua::Class<SceneObjectFingerMove, MonoBehaviour>(L, "Game", "SceneObjectFingerMove");

    lua::Class<UIFingerMove, MonoBehaviour>(L, "Game", "UIFingerMove");

    // Templates give no move time: scripts only.
    lua::Class<FingerMoveTip, MonoBehaviour>(L, "Game", "FingerMoveTip")
        .Describe()
        .Field("moveTime", &FingerMoveTip::moveTime);

    // Callbacks receive (target, eventData); reading a callback field tells whether it is set.
    lua::Class<CustomInputEvent, MonoBehaviour>(L, "Game", "CustomInputEvent")
        .Property(
            "target",
            [](const CustomInputEvent& c) {
                const lua::Value* v = std::any_cast<lua::Value>(&c.target);
                return v ? *v : lua::Value{};
            },
            [](CustomInputEvent& c, lua::Value v) { c.target = std::move(v); })
        .Property(
            "clickHandle", [](const CustomInputEvent& c) { return bool(c.clickHandle); },
            [](CustomInputEvent& c, LuaHandler f) { c.clickHandle = Wrap(std::move(f)); })
        .Property(
            "downHandle", [](const CustomInputEvent& c) { return bool(c.downHandle); },
            [](CustomInputEvent& c, LuaHandler f) { c.downHandle = Wrap(std::move(f)); })
        .Property(
            "upHandle", [](const CustomInputEvent& c) { return bool(c.upHandle); },
            [](CustomInputEvent& c, LuaHandler f) { c.upHandle = Wrap(std::move(f)); });

    BindCharacters(L);
}

}  // namespace client::bindings
