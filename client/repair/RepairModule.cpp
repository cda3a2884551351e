/*
 * Gives the repair modules shared helpers for finding children, loading templates and textures,
 * and copying and destroying objects. The member lookups log what is missing and return null, so a
 * caller must test the result before use. The free functions serve classes that are no module.
 */
#include "repair/RepairModule.h"

#include <fmt/format.h>

#include "assets/AssetBundleManager.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Debug.h"
#include "engine/render/MeshRenderer.h"

namespace client {

using namespace engine;

void LogMissingPart(std::string_view who, std::string_view operation, std::string_view what,
                    std::string_view name) {
    // A scan without its child gives "PhoneScanModule.ReadyScan: missing child 'Phone_back'".
    Debug::LogError(fmt::format("{}.{}: missing {} '{}'", who, operation, what, name));
}

Object* LoadTemplate(const std::string& path) {
    Object* t = AssetBundleManager::Instance()->LoadAsset(path);
    // The casts only test the type: an asset that is neither a Prefab nor a GameObject counts as
    // not loaded, and null fails both casts as well.
    return dynamic_cast<Prefab*>(t) || dynamic_cast<GameObject*>(t) ? t : nullptr;
}

void RepairModule::LogMissing(std::string_view operation, std::string_view what,
                              std::string_view name) const {
    LogMissingPart(m_moduleName, operation, what, name);
}

Transform* RepairModule::Child(std::string_view operation, std::string_view path) const {
    Transform* t = transform()->Find(path);
    if (!t) LogMissing(operation, "child", path);
    return t;
}

Object* RepairModule::Template(std::string_view operation, const std::string& path) const {
    Object* t = LoadTemplate(path);
    if (!t) LogMissing(operation, "template", path);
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

Transform* RepairModule::ToolParent() const {
    return transform()->parent();
}

// Takes the reference itself so that the caller's field is emptied; a second call then finds
// nothing to destroy.
void RepairModule::DestroyCopy(Ref<GameObject>& copy) {
    if (GameObject* go = copy.get()) Destroy(go);
    copy.Reset();
}

// Needs a non-null object; without a MeshRenderer or a material it changes nothing.
void RepairModule::SetMainTexture(GameObject* go, Texture* texture) {
    if (auto* r = go->GetComponent<MeshRenderer>())
        if (Material* m = r->material()) m->SetMainTexture(texture);
}

void RepairModule::Play(const Ref<Animator>& animator, const char* state) {
    if (Animator* a = animator.get()) a->Play(state);
}

}  // namespace client
