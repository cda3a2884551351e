/*
 * Keeps a slot table of part ids, part objects and their skinned renderers, and turns it into one
 * skinned mesh on demand. SetPart and DelPart only change the table; the character changes when
 * UpdateAvatar runs. That call looks up the root's live skeleton by name, gathers sub-meshes,
 * materials and bones from the recorded renderers, and hands the merged result to the root's
 * renderer.
 */
#include "stage/AvatarControll.h"

#include "engine/core/Debug.h"

namespace client {

using namespace engine;

namespace {
// Active transforms on `t` and below, the object first, depth first.
void ActiveTransforms(Transform* t, std::vector<Transform*>& out) {
    // An inactive object cuts off its whole subtree, so active objects below it are not rebinding
    // targets either.
    if (!t->gameObject()->activeSelf()) return;
    out.push_back(t);
    for (Transform* c : t->children()) ActiveTransforms(c, out);
}
}  // namespace

void AvatarPart::Fill(uint32_t id, GameObject* obj) {
    partId = id;
    _partObj = obj;
    // Cleared first, so a refilled part keeps no renderers of its previous object; a null object
    // leaves the list empty.
    partSkinMeshs.clear();
    if (obj)
        for (auto* r : obj->GetComponentsInChildren<SkinnedMeshRenderer>()) partSkinMeshs.emplace_back(r);
}

void AvatarPart::DestroyPartObj() {
    if (GameObject* o = _partObj.get()) Destroy(o);
}

std::shared_ptr<AvatarControll> AvatarControll::CreateNew(GameObject* root) {
    auto c = std::make_shared<AvatarControll>();
    c->_root = root;
    return c;
}

// A part stored with id 0 reads the same as an empty slot.
uint32_t AvatarControll::GetPartId(int partIndex) const {
    auto it = _avatarParts.find(partIndex);
    return it == _avatarParts.end() ? 0 : it->second.partId;
}

void AvatarControll::SetPart(int partIndex, uint32_t partId, GameObject* partObj) {
    auto it = _avatarParts.find(partIndex);
    if (it == _avatarParts.end()) {
        _avatarParts[partIndex].Fill(partId, partObj);
    } else if (it->second.partId != partId) {
        it->second.Fill(partId, partObj);
    }
}

void AvatarControll::DelPart(int partIndex) {
    _avatarParts.erase(partIndex);
}

void AvatarControll::UpdateAvatar() {
    GameObject* root = _root.get();
    if (!root) {
        Debug::LogError("AvatarControll.UpdateAvatar: the character's root is gone");
        return;
    }
    SkinnedMeshRenderer* target = root->GetComponentInChildren<SkinnedMeshRenderer>();
    if (!target) {
        Debug::LogError("AvatarControll.UpdateAvatar: no skinned mesh renderer under '" + root->name() + "'");
        return;
    }
    std::vector<Transform*> names;
    ActiveTransforms(root->transform(), names);
    // The first match in depth-first order wins, so bone names should be unique under the root.
    auto byName = [&](const std::string& n) -> Transform* {
        for (Transform* t : names)
            if (t->gameObject()->name() == n) return t;
        return nullptr;
    };
    std::vector<SkinnedCombineInstance> entries;
    std::vector<Material*> materials;
    std::vector<Transform*> bones;
    // The map iterates by ascending slot, so sub-mesh and material order follows the slot numbers,
    // not the order of the SetPart calls.
    for (auto& [slot, part] : _avatarParts) {
        // Destruction waits until the end of the frame, so the source meshes that the entries
        // point to still exist when they are combined below.
        bool merged = false;
        for (auto& ref : part.partSkinMeshs) {
            SkinnedMeshRenderer* r = ref.get();
            if (!r || !r->sharedMesh()) continue;
            merged = true;
            // Materials and sub-meshes are matched by position, which relies on one material per
            // sub-mesh in each renderer.
            for (Material* m : r->sharedMaterials()) materials.push_back(m);
            std::vector<Transform*> rebound;
            for (Transform* b : r->bones()) {
                Transform* t = b ? byName(b->gameObject()->name()) : nullptr;
                if (t)
                    bones.push_back(t);
                else if (b)
                    Debug::LogWarning("AvatarControll.UpdateAvatar: part bone '" + b->gameObject()->name() +
                                      "' has no namesake under '" + root->name() + "'");
                // A missing bone is stored as null to keep the positions the mesh's bone indices
                // refer to: part bones A, X, B without an X under the root give rebound {A, null,
                // B}, while bones gains only A and B.
                rebound.push_back(t);
            }
            for (int s = 0; s < r->sharedMesh()->subMeshCount(); ++s)
                entries.push_back({r->sharedMesh(), s, rebound});
        }
        // Only a part that gave meshes is consumed; one without stays in the scene.
        if (merged) part.DestroyPartObj();
    }
    auto mesh = std::make_unique<Mesh>(root->name() + " avatar");
    CombineSkinnedMeshes(entries, bones, target->transform()->localToWorldMatrix(), *mesh);
    target->SetOwnMesh(std::move(mesh));
    target->SetBones(bones);
    target->SetSharedMaterials(materials);
}

}  // namespace client
