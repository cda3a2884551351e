// The mesh of a game object, drawn by its MeshRenderer.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
public:
    MeshFilter() = default;
    MeshFilter(const MeshFilter& o) : Component(o), m_shared(o.m_shared) {}
    ~MeshFilter() override;

    // The mesh as given (an asset, shared with other objects).
    Mesh* sharedMesh() const { return m_shared.get(); }
    void SetSharedMesh(Mesh* m) { m_shared = m; }
    // This object's own copy of the mesh, made from the shared one on first use (so
    // changing it changes no other object); it becomes the shared mesh too.
    Mesh* mesh();
    void SetMesh(Mesh* m) { SetSharedMesh(m); }

protected:
    void OnActiveEnabled(bool on, bool objectDeactivated) override;  // registers (RenderRegistry.h)

private:
    Ref<Mesh> m_shared;
    std::unique_ptr<Mesh> m_own;
};

}  // namespace engine
