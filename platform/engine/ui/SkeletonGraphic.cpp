/*
 * Drives a skeleton player and turns its pose into a canvas mesh. `Awake` or a later data change
 * initializes the player, `Update` steps it, and each step marks the vertices dirty so that
 * `OnPopulateMesh` reads the new pose.
 */
#include "engine/ui/SkeletonGraphic.h"

#include "engine/assets/ComponentFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

// Copies the settings but not the player, mesh buffers or `m_awake`, so the copy builds its own
// skeleton in its own `Awake`.
SkeletonGraphic::SkeletonGraphic(const SkeletonGraphic& o)
    : Graphic(o),
      initialSkinName(o.initialSkinName),
      startingAnimation(o.startingAnimation),
      startingLoop(o.startingLoop),
      timeScale(o.timeScale),
      meshScale(o.meshScale),
      m_data(o.m_data) {}

SkeletonGraphic::~SkeletonGraphic() = default;

VORNIX_REGISTER_COMPONENT(SkeletonGraphic, .Base("Graphic").Describe<SkeletonGraphic>());

void SkeletonGraphic::SetSkeletonDataAsset(SkeletonData* d) {
    m_data = d;
    // Before `Awake` the data is only stored, and `Awake` does the build.
    if (m_awake) Initialize();
}

void SkeletonGraphic::Awake() {
    Graphic::Awake();
    m_awake = true;
    Initialize();
}

void SkeletonGraphic::Initialize() {
    m_player.Initialize(m_data.get(), initialSkinName, startingAnimation, startingLoop, gameObject()->name());
    // New data can bring another texture, so more than the vertices is marked.
    SetAllDirty();
}

void SkeletonGraphic::Update() {
    Step(Time::deltaTime());
}

void SkeletonGraphic::Step(float seconds) {
    if (!m_player.valid()) return;
    m_player.Step(seconds * timeScale);
    SetVerticesDirty();
}

Texture* SkeletonGraphic::mainTexture() const {
    SkeletonData* d = m_data.get();
    return d ? d->texture.get() : nullptr;
}

void SkeletonGraphic::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    Skeleton* s = m_player.skeleton();
    if (!s) return;
    m_vertices.clear();
    m_indices.clear();
    s->BuildMesh(m_vertices, m_indices);
    Color tint = color();
    // A white tint would leave the colours as they are, so the per-channel work is skipped.
    // Otherwise a byte of 200 with a tint of 0.5 becomes about 100.
    bool white = tint == Color::white();
    for (const SkeletonVertex& v : m_vertices) {
        Color32 c = v.color;
        if (!white)
            c = Color32{ColorChannelToByte(c.r / 255.0f * tint.r), ColorChannelToByte(c.g / 255.0f * tint.g),
                        ColorChannelToByte(c.b / 255.0f * tint.b), ColorChannelToByte(c.a / 255.0f * tint.a)};
        vh.AddVert(Vector3(v.position * meshScale, 0), c, v.uv);
    }
    for (size_t i = 0; i + 2 < m_indices.size(); i += 3)
        vh.AddTriangle(int(m_indices[i]), int(m_indices[i + 1]), int(m_indices[i + 2]));
}

}  // namespace engine
