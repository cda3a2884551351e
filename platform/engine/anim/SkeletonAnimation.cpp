/*
 * Connects skeletal playback to a scene object: a player pairs a posed skeleton with its animation
 * state, and the component copies the result into a mesh it owns. Awake builds the player,
 * supplies a missing filter or renderer and writes a first mesh. After that Update moves time and
 * pose, while LateUpdate writes geometry, so several steps can share one mesh write. Setting new
 * data after Awake repeats the whole build.
 */
#include "engine/anim/SkeletonAnimation.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void SkeletonPlayer::Initialize(SkeletonData* data, const std::string& skin, const std::string& animation,
                                bool loop, const std::string& owner) {
    m_data = data;
    // A rebuild makes new objects, so callbacks set on the old state do not carry over.
    m_skeleton.reset();
    m_state.reset();
    if (!data) return;
    m_skeleton = std::make_shared<Skeleton>(data);
    m_state = std::make_shared<SkeletonAnimationState>(data);
    if (!skin.empty() && !m_skeleton->SetSkin(skin))
        Debug::LogWarning("Skeleton of '" + owner + "': no skin named '" + skin + "'");
    m_skeleton->SetSlotsToSetupPose();
    // The new state has no callbacks yet, so the start of this animation goes unreported.
    if (!animation.empty()) m_state->SetAnimation(0, animation, loop);
    // Poses at time 0, so there is something to draw before the first Step.
    m_state->Apply(*m_skeleton);
}

void SkeletonPlayer::Step(float seconds) {
    if (!valid()) return;
    m_state->Update(seconds);
    m_state->Apply(*m_skeleton);
}

// The player, mesh, material and awake flag are left at their defaults, so the copy shares no pose
// or geometry and builds its own in Awake.
SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& o)
    : MonoBehaviour(o),
      initialSkinName(o.initialSkinName),
      animationName(o.animationName),
      loop(o.loop),
      timeScale(o.timeScale),
      meshScale(o.meshScale),
      m_data(o.m_data) {}

SkeletonAnimation::~SkeletonAnimation() = default;

void SkeletonAnimation::SetSkeletonDataAsset(SkeletonData* d) {
    m_data = d;
    // Before Awake the data is just stored, and Awake builds from it.
    if (m_awake) Initialize();
}

void SkeletonAnimation::Awake() {
    m_awake = true;
    Initialize();
}

void SkeletonAnimation::Initialize() {
    m_player.Initialize(m_data.get(), initialSkinName, animationName, loop, gameObject()->name());
    auto* filter = GetComponent<MeshFilter>();
    if (!filter) filter = gameObject()->AddComponent<MeshFilter>();
    auto* renderer = GetComponent<MeshRenderer>();
    if (!renderer) renderer = gameObject()->AddComponent<MeshRenderer>();
    if (!m_mesh) m_mesh = std::make_unique<Mesh>(gameObject()->name() + " skeleton");
    filter->SetSharedMesh(m_mesh.get());
    SkeletonData* data = m_data.get();
    // A material set by someone else stays. The component's own one is updated again, so new data
    // brings its own texture.
    if (data && (!renderer->sharedMaterial() || renderer->sharedMaterial() == m_material.get())) {
        // Alpha-blended, vertex-coloured, the atlas page as its texture.
        if (!m_material) m_material = std::make_unique<Material>("Sprites/Default");
        m_material->SetName(data->name() + " material");
        m_material->renderQueue = 3000;
        m_material->SetMainTexture(data->texture.get());
        renderer->SetSharedMaterial(m_material.get());
    }
    UpdateMesh();
}

void SkeletonAnimation::Update() {
    Step(Time::deltaTime());
}

void SkeletonAnimation::LateUpdate() {
    UpdateMesh();
}

void SkeletonAnimation::UpdateMesh() {
    // Before the first Initialize there is no mesh to write. Without a skeleton the buffers stay
    // empty and the mesh is emptied too.
    if (!m_mesh) return;
    m_vertices.clear();
    m_indices.clear();
    if (Skeleton* s = m_player.skeleton()) s->BuildMesh(m_vertices, m_indices);
    Mesh& m = *m_mesh;
    size_t n = m_vertices.size();
    m.vertices.resize(n);
    m.uv.resize(n);
    m.colors.resize(n);
    m.normals.assign(n, Vector3(0, 0, -1));
    for (size_t i = 0; i < n; ++i) {
        const SkeletonVertex& v = m_vertices[i];
        m.vertices[i] = Vector3(v.position * meshScale, 0);
        m.uv[i] = v.uv;
        m.colors[i] = Color(v.color.r / 255.0f, v.color.g / 255.0f, v.color.b / 255.0f, v.color.a / 255.0f);
    }
    // Clockwise as seen from the front (-z), whatever the bones' mirroring did.
    for (size_t t = 0; t + 2 < m_indices.size(); t += 3) {
        Vector2 a = m_vertices[m_indices[t]].position, b = m_vertices[m_indices[t + 1]].position,
                c = m_vertices[m_indices[t + 2]].position;
        // A positive cross product means counter-clockwise with y up. For (0,0), (1,0), (0,1) it
        // is 1, so the last two indices swap.
        if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0)
            std::swap(m_indices[t + 1], m_indices[t + 2]);
    }
    m.SetTriangles(std::vector<int>(m_indices.begin(), m_indices.end()));
    m.RecalculateBounds();
    m.MarkChanged();
}

}  // namespace engine
