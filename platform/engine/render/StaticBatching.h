// Static batching: StaticBatchingUtility::Combine(root) combines the meshes of the mesh
// renderers on `root` and below, once, into one mesh per material in the root's space.
// The frame renderer then draws the visible pieces of a combined mesh that lie next to each
// other in it (hierarchy order) as one draw, with the root's placement. Each piece is still
// culled by its own box, and drawn or not as it is enabled, active or destroyed. A piece
// moved against the root, given another mesh (or the mesh changed) or another material
// after combining draws on its own again; moving the root moves the whole batch. Pieces with
// a blended material draw on their own (they are sorted by distance).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Material;
class Mesh;
class Transform;

// The combined meshes of one Combine call, shared by its pieces.
struct StaticBatch {
    Ref<Transform> root;
    std::vector<std::unique_ptr<Mesh>> meshes;  // one per material, triangles in one sub-mesh
    StaticBatch();
    ~StaticBatch();
};

// What one mesh renderer was combined from, and where its sub-meshes lie in the batch.
struct StaticBatchPart {
    std::shared_ptr<StaticBatch> batch;
    ObjectId mesh;
    uint32_t meshVersion = 0;
    Matrix4x4 toRoot{1.0f};  // the piece's placement in the root's space
    struct Range {
        uint32_t mesh = 0;  // index in batch->meshes
        uint32_t first = 0, count = 0;
        const Material* material = nullptr;
    };
    std::vector<Range> subMeshes;  // by the piece's sub-mesh
};

class StaticBatchingUtility {
public:
    // Combines the enabled mesh renderers on active objects at and below `root` that are not
    // in a batch yet, whose mesh filter holds a mesh with whole, valid triangles and whose
    // sub-meshes all have a material. Returns how many renderers were combined.
    static int Combine(GameObject* root);
};

}  // namespace engine
