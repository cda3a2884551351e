#include "repair/RepairModule.h"

#include <fmt/format.h>

#include "assets/AssetBundleManager.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "stage/InputUtils.h"
#include "stage/RayCastObject.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

void RepairModule::InitCallBack(Callback callback) {
    if (callback) m_callback = std::move(callback);
}

void RepairModule::LuaCallBack(const std::string& param) {
    if (m_callback) m_callback(param);
}

void RepairModule::LogMissing(std::string_view operation, std::string_view what, std::string_view name) const {
    Debug::LogError(fmt::format("{}.{}: missing {} '{}'", m_moduleName, operation, what, name));
}

Transform* RepairModule::Child(std::string_view operation, std::string_view path) const {
    Transform* t = transform()->Find(path);
    if (!t) LogMissing(operation, "child", path);
    return t;
}

Object* RepairModule::Template(std::string_view operation, const std::string& path) const {
    Object* t = AssetBundleManager::Instance()->LoadAsset(path);
    if (!dynamic_cast<Prefab*>(t) && !dynamic_cast<GameObject*>(t)) {
        LogMissing(operation, "template", path);
        return nullptr;
    }
    return t;
}

GameObject* RepairModule::Copy(const Object* original, Transform* parent) {
    return InstantiateObject(original, parent, false);
}

Texture* RepairModule::LoadTexture(std::string_view operation, const std::string& path) const {
    auto* tex = AssetBundleManager::Instance()->LoadAsset<Texture>(path);
    if (!tex) LogMissing(operation, "texture", path);
    return tex;
}

Transform* RepairModule::ToolParent() const { return transform()->parent(); }

void RepairModule::DestroyCopy(Ref<GameObject>& copy) {
    if (GameObject* go = copy.get()) Destroy(go);
    copy.Reset();
}

GameObject* RepairModule::AddTapBox(const std::string& name, Transform* parent, Vector3 at) {
    GameObject* box = GameObject::Create(name, parent);
    box->transform()->SetPosition(at);
    box->AddComponent<BoxCollider>()->SetSize(Vector3(0.2f));
    return box;
}

void RepairModule::EnsureMeshCollider(GameObject* go, bool convex) {
    auto* c = go->GetComponent<MeshCollider>();
    if (!c) c = go->AddComponent<MeshCollider>();
    if (convex) c->SetConvex(true);
}

void RepairModule::SetMainTexture(GameObject* go, Texture* texture) {
    if (auto* r = go->GetComponent<MeshRenderer>())
        if (Material* m = r->material()) m->SetMainTexture(texture);
}

bool RepairModule::SwipedUp(Vector2& last) {
    if (InputUtils::OnPress(0)) {
        last = InputUtils::GetTouchPosition(0);
        return false;
    }
    return InputUtils::OnLift(0) && InputUtils::GetTouchPosition(0).y - last.y > 100.0f;
}

std::string RepairModule::TappedName() {
    if (!InputUtils::OnPress(0)) return {};
    GameObject* hit = RayCastObject::RaycastMouse();
    return hit ? hit->name() : std::string();
}

void RepairModule::LiftCoverOff(Transform* cover, std::function<void()> lifted, std::function<void()> done) {
    tween::DOLocalMoveZ(cover, -0.4f, 0.5f)->OnComplete([c = Ref<Transform>(cover), lifted, done] {
        if (lifted) lifted();
        if (!c) return;
        tween::DOLocalMoveY(c.get(), 5.0f, 1.0f)->OnComplete(done);
    });
}

void RepairModule::PutCoverBack(Transform* cover, Vector3 to, std::function<void()> done) {
    tween::DOLocalMoveY(cover, to.y, 1.0f)->OnComplete([c = Ref<Transform>(cover), z = to.z, done] {
        if (c) tween::DOLocalMoveZ(c.get(), z, 0.5f)->OnComplete(done);
    });
}

GameObject* RepairModule::BringInHand(const Object* handTemplate, Vector3 outPosition, Vector3 restPosition,
                                      Ref<Animator>& animator) {
    GameObject* hand = Copy(handTemplate, ToolParent());
    hand->transform()->SetLocalPosition(outPosition);
    tween::DOMove(hand->transform(), restPosition, 0.5f);
    animator = hand->GetComponentInChildren<Animator>();
    return hand;
}

void RepairModule::Play(const Ref<Animator>& animator, const char* state) {
    if (Animator* a = animator.get()) a->Play(state);
}

}  // namespace client
