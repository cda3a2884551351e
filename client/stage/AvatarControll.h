// A character assembled from parts: a table of the current part per slot and, on request,
// the merge of every part's skinned meshes into the root's skinned mesh, their bones rebound
// by name to the root's skeleton (UpdateAvatar). Created by the scripts for one root.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace client {

struct AvatarPart {
    uint32_t partId = 0;
    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> partSkinMeshs;
    engine::Ref<engine::GameObject> _partObj;

    // partId, _partObj and the active skinned mesh renderers on the object and below.
    void Fill(uint32_t id, engine::GameObject* obj);
    // Destroys the part object (at the end of the frame); nothing when there is none.
    void DestroyPartObj();
};

class AvatarControll {
public:
    engine::Ref<engine::GameObject> _root;
    std::map<int, AvatarPart> _avatarParts;

    static std::shared_ptr<AvatarControll> CreateNew(engine::GameObject* root);

    template <class M>
    static void Describe(M& m) {
        m.Static("CreateNew", &AvatarControll::CreateNew)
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
    }
    // The slot's part id, 0 for an empty slot.
    uint32_t GetPartId(int partIndex) const;
    // Empty slot: a new part; another id: the part refilled (the old object stays); the
    // same id: nothing (partObj is not taken).
    void SetPart(int partIndex, uint32_t partId, engine::GameObject* partObj);
    // Forgets the slot (its object stays).
    void DelPart(int partIndex);
    // Merges the parts into the first active skinned mesh renderer under the root (one
    // sub-mesh per source sub-mesh, materials in the same order, bones found by name under
    // the root) and destroys the objects of the parts it merged (a part without a skinned
    // mesh stays). A part bone with no namesake under the root
    // is left out of the bones (one warning); the weights on it go to the vertex's other
    // bones. Parts whose objects are gone add nothing.
    void UpdateAvatar();
};

}  // namespace client
