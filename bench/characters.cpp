// Character costs per frame.
//  - CPU skinning of 10,000 vertices with four weights each (positions and normals, 30
//    bones): ns per vertex; goal < 10 ns. Also positions only, and the whole UpdateSkin (bone
//    matrices, the skinning, the bounds).
//  - The skeletal runtime: 100 skeletons of 30 bones and 20 slots (region attachments) each
//    playing a looping animation that keys every bone, updated, posed and turned into
//    vertices: us per skeleton; goal < 20 us. Also with every skeleton mixing two animations.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/anim/Skeleton.h"
#include "engine/core/Engine.h"
#include "engine/render/SkinnedMeshRenderer.h"

using namespace engine;

namespace {

constexpr int kVertices = 10000, kBones = 30;

// Lays the vertices out as 100 columns by 100 rows, 0.01 apart. The integer division gives the
// row: vertex 1234 is in column 34 and row 12, at (0.34, 0.12).
Mesh SkinnedGrid() {
    Mesh m("grid");
    for (int i = 0; i < kVertices; ++i) {
        m.vertices.emplace_back(float(i % 100) * 0.01f, float(i / 100) * 0.01f, 0.0f);
        m.normals.emplace_back(0, 0, -1);
        BoneWeight w;
        // The steps of 7 give each vertex four different bones, wrapped into 0 to 29: vertex 25
        // gets bones 25, 2, 9 and 16. The four weights of 0.25 add up to 1.
        for (int k = 0; k < 4; ++k) w.boneIndex[k] = (i + k * 7) % kBones, w.weight[k] = 0.25f;
        m.boneWeights.push_back(w);
    }
    // Each bind pose is the inverse of a rest pose with bone b at x = 0.03 * b, so the one of bone
    // 10 moves a vertex back by 0.3.
    for (int b = 0; b < kBones; ++b)
        m.bindposes.push_back(glm::translate(Matrix4x4(1.0f), Vector3(-0.03f * float(b), 0, 0)));
    m.SetTriangles({0, 1, 100});
    return m;
}

// Times Skin alone, on matrices prepared beforehand. Without normals it passes a null output
// pointer for them, though the mesh still has its own.
void Skin10k(benchmark::State& state, bool normals) {
    Mesh m = SkinnedGrid();
    std::vector<Matrix4x4> mats;
    // glm multiplies on the right, so a vertex is rotated first and then moved. The angle grows by
    // 0.1 radians a bone, up to 2.9 for bone 29, so no two matrices are the same.
    for (int b = 0; b < kBones; ++b)
        mats.push_back(glm::rotate(glm::translate(Matrix4x4(1.0f), Vector3(0.03f * float(b), 0.1f, 0)),
                                   0.1f * float(b), Vector3(0, 0, 1)));
    // Sized before the loop, so that allocating the outputs isn't timed.
    std::vector<Vector3> pos(kVertices), nrm(kVertices);
    for (auto _ : state) {
        SkinnedMeshRenderer::Skin(m, mats, Matrix4x4(1.0f), pos.data(), normals ? nrm.data() : nullptr);
        benchmark::DoNotOptimize(pos.data());
        // Makes the compiler treat the output as read, so the writes to it can't be dropped as
        // dead stores.
        benchmark::ClobberMemory();
    }
    // An inverted rate is elapsed time divided by the count, in seconds: 1000 iterations are 10
    // million vertices, and 0.08 s for them gives 8e-9, shown as 8n.
    state.counters["ns_per_vertex"] =
        benchmark::Counter(double(kVertices) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_SkinVertices10k4Weights(benchmark::State& state) {
    Skin10k(state, true);
}
BENCHMARK(BM_SkinVertices10k4Weights)->Unit(benchmark::kMicrosecond);
void BM_SkinPositionsOnly10k4Weights(benchmark::State& state) {
    Skin10k(state, false);
}
BENCHMARK(BM_SkinPositionsOnly10k4Weights)->Unit(benchmark::kMicrosecond);

void BM_UpdateSkin10k4Weights(benchmark::State& state) {
    PlayerLoop::ResetWorld();
    Mesh m = SkinnedGrid();
    std::vector<Transform*> bones;
    // Builds one chain in which each bone is the child of the one before. The test on b also keeps
    // back() from being called on the empty list for the root.
    for (int b = 0; b < kBones; ++b) {
        Transform* t = GameObject::Create("b" + std::to_string(b))->transform();
        if (b) t->SetParent(bones.back(), false);
        t->SetLocalPosition({0.03f, 0, 0});
        bones.push_back(t);
    }
    auto* r = GameObject::Create("skin")->AddComponent<SkinnedMeshRenderer>();
    r->SetSharedMesh(&m);
    r->SetBones(bones);
    // Carried over from one iteration to the next, so each sets a new angle and no pose repeats
    // the last one.
    float a = 0;
    for (auto _ : state) {
        bones[0]->SetLocalEulerAngles({0, 0, a += 0.5f});  // the whole chain moves each frame
        r->UpdateSkin();
        benchmark::DoNotOptimize(r->skinnedMesh().vertices.data());
    }
    state.counters["ns_per_vertex"] =
        benchmark::Counter(double(kVertices) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Resets the world while m, whose address the renderer was given, is still alive.
    PlayerLoop::ResetWorld();
}
BENCHMARK(BM_UpdateSkin10k4Weights)->Unit(benchmark::kMicrosecond);

// 30 bones (a spine of 10 with two limbs of 10), 20 slots, "walk" and "run" keying every bone.
std::unique_ptr<SkeletonData> BenchSkeleton() {
    nlohmann::ordered_json j;
    j["atlas"]["regions"]["r"] = {0, 0, 16, 16};
    // Every parent has a lower index than its child, so it is already in the list when the child
    // is added.
    for (int b = 0; b < 30; ++b) {
        // Each limb (bones 10-19 and 20-29) hangs from the top of the spine (bone 9).
        std::string parent = b == 0 ? "" : (b == 10 || b == 20) ? "b9" : "b" + std::to_string(b - 1);
        nlohmann::ordered_json bone = {
            {"name", "b" + std::to_string(b)}, {"x", 10}, {"rotation", 5 * b}, {"length", 10}};
        if (!parent.empty()) bone["parent"] = parent;
        j["bones"].push_back(bone);
    }
    // Slots s0 to s19 sit on bones b5 to b24: the upper half of the spine, the whole first limb
    // and half of the second. All of them show the one region "r".
    for (int s = 0; s < 20; ++s) {
        std::string name = "s" + std::to_string(s), bone = "b" + std::to_string(s + 5);
        j["slots"].push_back({{"name", name}, {"bone", bone}, {"attachment", "r"}});
        j["skins"]["default"][name]["r"] = {{"width", 12}, {"height", 8}, {"rotation", 10}};
    }
    for (const char* anim : {"walk", "run"}) {
        // "run" has the same keys as "walk" with twice the swing: 20 instead of 10 at time 0.25.
        float k = anim[0] == 'w' ? 1 : 2;
        for (int b = 0; b < 30; ++b) {
            std::string bone = "b" + std::to_string(b);
            // Each row is a time and a value. The rows at 0 and 1 hold the same value, so the loop
            // closes without a jump.
            j["animations"][anim]["bones"][bone]["rotate"] = {
                {0, 0}, {0.25, 10 * k}, {0.5, 0}, {0.75, -10 * k}, {1, 0}};
            // Ten of the thirty bones (0, 3, up to 27) are also moved, not just rotated.
            if (b % 3 == 0)
                j["animations"][anim]["bones"][bone]["translate"] = {{0, 0, 0}, {0.5, 2 * k, 1}, {1, 0, 0}};
        }
        // These rows begin with a number, so the JSON library makes them arrays; pairs that all
        // began with a string would become an object.
        for (int s = 0; s < 5; ++s)
            j["animations"][anim]["slots"]["s" + std::to_string(s)]["color"] = {{0, "#ffffffff"},
                                                                                {1, "#ff8080ff"}};
    }
    j["defaultMix"] = 1000;  // the mixing run stays mixing
    return SkeletonData::FromJson(j, "bench", nullptr, [](const std::string& f, const std::string& m) {
        fprintf(stderr, "%s: %s\n", f.c_str(), m.c_str());
    });
}

void Skeletons(benchmark::State& state, bool mixing) {
    // Declared before the skeletons and states, which are given raw pointers to it, so it is
    // destroyed after them.
    auto data = BenchSkeleton();
    constexpr int kCount = 100;
    std::vector<std::unique_ptr<Skeleton>> skeletons;
    std::vector<std::unique_ptr<SkeletonAnimationState>> states;
    for (int i = 0; i < kCount; ++i) {
        skeletons.push_back(std::make_unique<Skeleton>(data.get()));
        states.push_back(std::make_unique<SkeletonAnimationState>(data.get()));
        states.back()->SetAnimation(0, "walk", true);
        // Spreads the skeletons over the animation so they aren't all posed at the same time:
        // number 50 starts 0.65 in.
        states.back()->Update(0.013f * float(i));
        // Replaces "walk" on the same track, which starts the mix. With a mix of 1000 and steps of
        // 1/60, it would take 60,000 iterations to finish.
        if (mixing) states.back()->SetAnimation(0, "run", true);
    }
    std::vector<SkeletonVertex> vertices;
    std::vector<uint32_t> indices;
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            states[size_t(i)]->Update(1.0f / 60);
            states[size_t(i)]->Apply(*skeletons[size_t(i)]);
            // clear() keeps the capacity, so once the buffers have grown, later skeletons reuse
            // the memory.
            vertices.clear();
            indices.clear();
            skeletons[size_t(i)]->BuildMesh(vertices, indices);
            benchmark::DoNotOptimize(vertices.data());
        }
    }
    // Time per skeleton in seconds, each iteration counting as 100 skeletons.
    state.counters["per_skeleton"] =
        benchmark::Counter(double(kCount) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Skeletons100x30Bones20Slots(benchmark::State& state) {
    Skeletons(state, false);
}
BENCHMARK(BM_Skeletons100x30Bones20Slots)->Unit(benchmark::kMicrosecond);
void BM_Skeletons100x30Bones20SlotsMixing(benchmark::State& state) {
    Skeletons(state, true);
}
BENCHMARK(BM_Skeletons100x30Bones20SlotsMixing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
