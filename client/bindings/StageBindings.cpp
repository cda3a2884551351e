// The pointer vocabulary (InputUtils, RayCastObject), the stage and shop cameras,
// CameraAdjust, the finger guides and CustomInputEvent; NpcAnimator, SkeletonUIAnimator,
// AnimationClipHandle, AniCurve and AniPath; AvatarControll, SkinMeshCombine and StaticMeshCombine.
#include <optional>
#include <string>
#include <tuple>

#include "bindings/Bindings.h"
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
    if (!f) return {};
    return [f = std::move(f)](const std::any& target, PointerEventData& e) {
        const lua::Value* v = std::any_cast<lua::Value>(&target);
        f(v ? *v : lua::Value{}, &e);
    };
}

using StringCallback = std::function<void(std::string)>;

void BindCharacters(lua_State* L) {
    lua::Class<NpcAnimator, MonoBehaviour>(L, "Game", "NpcAnimator")
        .Describe()
        .Field("npcCallBack", &NpcAnimator::npcCallBack)
        .Method("PlayAnim", &NpcAnimator::PlayAnim)
        .Method("Move", &NpcAnimator::Move)
        .Method("RandomMove", &NpcAnimator::RandomMove)
        .Method("UpdateOrderInLayer", &NpcAnimator::UpdateOrderInLayer);

    lua::Class<SkeletonUIAnimator, MonoBehaviour>(L, "Game", "SkeletonUIAnimator")
        .Describe()
        .Method("PlayAnim", &SkeletonUIAnimator::PlayAnim);

    lua::Class<AnimationClipHandle, MonoBehaviour>(L, "Game", "AnimationClipHandle")
        .Field("m_callback", &AnimationClipHandle::m_callback)
        .Property("m_animator", [](AnimationClipHandle& h) { return h.m_animator.get(); })
        .Static("Create",
                [](GameObject* callObj, Animator* animator, std::optional<StringCallback> callback) {
                    return AnimationClipHandle::Create(callObj, animator,
                                                       callback.value_or(StringCallback{}));
                })
        .Method("InitAnimator",
                [](AnimationClipHandle& h, Animator* animator, std::optional<StringCallback> callback) {
                    h.InitAnimator(animator, callback.value_or(StringCallback{}));
                })
        .Method("InitAnimationEvent", &AnimationClipHandle::InitAnimationEvent)
        .Method("GetClipNames", [](AnimationClipHandle& h) {
            std::vector<std::string> names;
            for (auto& [n, c] : h.m_clips) names.push_back(n);
            return names;
        });

    lua::Class<AniPath>(L, "Game", "AniPath")
        .Constructor([](std::optional<std::vector<Vector3>> wps) {
            return AniPath{wps.value_or(std::vector<Vector3>{})};
        })
        .Field("wps", &AniPath::wps);
    lua::Class<AniCurve, Object>(L, "Game", "AniCurve")
        .Constructor(
            [](std::optional<std::string> name) { return AniCurve::Create(name.value_or(std::string())); })
        .Field("curves", &AniCurve::curves)
        .Field("path", &AniCurve::path)
        .Method("ToJson", &AniCurve::ToJson);

    lua::Class<AvatarControll>(L, "Game", "AvatarControll")
        .Static("CreateNew", &AvatarControll::CreateNew)
        .Property("_root", [](AvatarControll& a) { return a._root.get(); })
        .Method("GetPartId", &AvatarControll::GetPartId)
        .Method("SetPart", &AvatarControll::SetPart)
        .Method("DelPart", &AvatarControll::DelPart)
        .Method("UpdateAvatar", &AvatarControll::UpdateAvatar)
        // The slot's part object while it exists, else nil.
        .Method("GetPartObj", [](AvatarControll& a, int slot) {
            auto it = a._avatarParts.find(slot);
            return it == a._avatarParts.end() ? nullptr : it->second._partObj.get();
        });
    lua::Class<SkinMeshCombine, MonoBehaviour>(L, "Game", "SkinMeshCombine")
        .Method("Combine", &SkinMeshCombine::Combine)
        .Property("atlas", &SkinMeshCombine::atlas)
        .Method("GetAtlasRect", &SkinMeshCombine::AtlasRect);
    lua::Class<StaticMeshCombine, MonoBehaviour>(L, "Game", "StaticMeshCombine")
        .Describe()
        .Method("Combine", &StaticMeshCombine::Combine);
}

}  // namespace

void RegisterStage(lua_State* L) {
    lua::Class<InputUtils>(L, "Game", "InputUtils")
        .Static("OnPress", &InputUtils::OnPress)
        .Static("OnHeld", &InputUtils::OnHeld)
        .Static("OnLift", &InputUtils::OnLift)
        .Static("GetTouchPosition", &InputUtils::GetTouchPosition)
        .Static("GetTouchDeltaPosition", &InputUtils::GetTouchDeltaPosition)
        .Static("GetTouchCount", &InputUtils::GetTouchCount)
        .Static("GetTouchEscape", &InputUtils::GetTouchEscape)
        .Static("GetDeviceOrientation", &InputUtils::GetDeviceOrientation)
        .Static("OnUI", &InputUtils::OnUI);

    lua::Class<RayCastObject>(L, "Game", "RayCastObject")
        .StaticProperty("raycastHit", [] { return RayCastObject::raycastHit; })
        .Static("RaycastMouse", &RayCastObject::RaycastMouse)
        // (hit, point): point is (0, 0, 0) when nothing is hit.
        .Static("RaycastMousePoint",
                [] {
                    Vector3 p;
                    bool ok = RayCastObject::RaycastMousePoint(p);
                    return std::make_tuple(ok, p);
                })
        .Static("RaycastByRay", &RayCastObject::RaycastByRay)
        .Static("Recast2DObject", &RayCastObject::Recast2DObject)
        .Static("Recast2DAllObjects", &RayCastObject::Recast2DAllObjects);

    lua::Class<GameStageCamera, MonoBehaviour>(L, "Game", "GameStageCamera")
        .Method("MoveToStage", &GameStageCamera::MoveToStage)
        .Describe()
        .Property("EnableMove", &GameStageCamera::EnableMove, &GameStageCamera::SetEnableMove)
        .Field("onChangeStage", &GameStageCamera::onChangeStage);

    lua::Class<ShopStageCamera, MonoBehaviour>(L, "Game", "ShopStageCamera")
        .Describe()
        .Property("EnableMove", &ShopStageCamera::EnableMove, &ShopStageCamera::SetEnableMove);

    lua::Class<CameraAdjust, MonoBehaviour>(L, "Game", "CameraAdjust");

    lua::Class<SceneObjectFingerMove, MonoBehaviour>(L, "Game", "SceneObjectFingerMove");

    lua::Class<UIFingerMove, MonoBehaviour>(L, "Game", "UIFingerMove");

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
