#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TextureAtlas.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 got, Vector3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

BoneWeight Weights(std::initializer_list<std::pair<int, float>> w) {
    BoneWeight b;
    int k = 0;
    for (auto [i, f] : w) b.boneIndex[k] = i, b.weight[k++] = f;
    return b;
}

// An arm: "Upper" at the origin, "Lower" 1 along x below it; vertices on each, one shared.
class SkinnedArmTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        upper = GameObject::Create("Upper")->transform();
        lower = GameObject::Create("Lower")->transform();
        lower->SetParent(upper, false);
        lower->SetLocalPosition({1, 0, 0});
        mesh.vertices = {{0.5f, 0, 0}, {1.5f, 0, 0}, {1, 0, 0}, {1, 0.2f, 0}};
        mesh.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
        mesh.tangents = {{1, 0, 0, 1}, {1, 0, 0, -1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
        mesh.SetTriangles({0, 1, 2, 1, 2, 3});
        mesh.boneWeights = {Weights({{0, 1}}), Weights({{1, 1}}), Weights({{0, 0.5f}, {1, 0.5f}}),
                            Weights({{0, 0.25f}, {1, 0.25f}, {0, 0.25f}, {1, 0.25f}})};
        // Bind poses: the inverse of each bone's placement at bind time.
        mesh.bindposes = {glm::inverse(upper->localToWorldMatrix()),
                          glm::inverse(lower->localToWorldMatrix())};
        GameObject* go = GameObject::Create("Arm");
        go->transform()->SetPosition({5, 5, 5});  // the renderer's own placement plays no part
        smr = go->AddComponent<SkinnedMeshRenderer>();
        smr->SetSharedMesh(&mesh);
        smr->SetBones({upper, lower});
    }
    Vector3 V(int i) { return smr->skinnedMesh().vertices[size_t(i)]; }
    Transform *upper = nullptr, *lower = nullptr;
    Mesh mesh;
    SkinnedMeshRenderer* smr = nullptr;
};

TEST_F(SkinnedArmTest, VerticesFollowTheirBonesByWeight) {
    smr->UpdateSkin();
    ExpectNear(V(0), {0.5f, 0, 0});
    ExpectNear(V(1), {1.5f, 0, 0});

    lower->SetLocalEulerAngles({0, 0, 90});  // the forearm up
    smr->UpdateSkin();
    ExpectNear(V(0), {0.5f, 0, 0});
    ExpectNear(V(1), {1, 0.5f, 0});
    ExpectNear(V(2), {1, 0, 0});
    // Half on each: (1, 0.2) under the upper bone, (0.8, 0) under the turned lower one.
    ExpectNear(V(3), {0.9f, 0.1f, 0});
    ExpectNear(smr->skinnedMesh().normals[1], {-1, 0, 0});
    // Tangents turn with the bones too (so normal maps follow), keeping their handedness.
    ASSERT_EQ(smr->skinnedMesh().tangents.size(), 4u);
    ExpectNear(Vector3(smr->skinnedMesh().tangents[1]), {0, 1, 0});
    EXPECT_EQ(smr->skinnedMesh().tangents[1].w, -1.0f);
    ExpectNear(Vector3(smr->skinnedMesh().tangents[0]), {1, 0, 0});

    upper->SetLocalEulerAngles({0, 0, 90});  // the whole arm turned up as well
    smr->UpdateSkin();
    ExpectNear(V(0), {0, 0.5f, 0});
    ExpectNear(V(1), {-0.5f, 1, 0});
    ExpectNear(V(2), {0, 1, 0});
    Bounds b = smr->bounds();
    ExpectNear(b.min(), {-0.5f, 0.5f, 0});
    ExpectNear(b.max(), {0, 1, 0});
    ExpectNear(V(3), {-0.1f, 0.9f, 0});

    // A destroyed bone: its vertices follow the renderer's object.
    DestroyImmediate(lower->gameObject());
    smr->UpdateSkin();
    ExpectNear(V(1), {6.5f, 5, 5});
    Mesh baked;
    smr->BakeMesh(baked);
    EXPECT_EQ(baked.vertices, smr->skinnedMesh().vertices);
    EXPECT_EQ(baked.GetTriangles(0), mesh.GetTriangles(0));

    // An instance: the renderer's own copy; the shared asset stays as it is.
    Mesh* own = smr->mesh();
    ASSERT_NE(own, &mesh);
    EXPECT_EQ(smr->mesh(), own);
    own->vertices[0].x = 9;
    EXPECT_FLOAT_EQ(mesh.vertices[0].x, 0.5f);
    smr->UpdateSkin();
    EXPECT_NEAR(V(0).y, 9, 1e-4f);  // (9, 0) on the upper bone, turned a quarter
}

TEST_F(SkinnedArmTest, CombiningRebindsBonesAndDropsWeightsOnMissingOnes) {
    Transform* other = GameObject::Create("Lower")->transform();
    other->SetPosition({3, 0, 0});
    Mesh out;
    // Piece 1 bound to (upper, lower); piece 2's second bone has no target.
    CombineSkinnedMeshes({{&mesh, 0, {upper, lower}}, {&mesh, 0, {upper, nullptr}}}, {upper, lower, other},
                         Matrix4x4(1.0f), out);
    ASSERT_EQ(out.vertexCount(), 8);
    ASSERT_EQ(out.subMeshCount(), 2);
    EXPECT_EQ(out.GetTriangles(1)[0], 4);
    ASSERT_EQ(out.bindposes.size(), 3u);
    EXPECT_EQ(out.bindposes[1], mesh.bindposes[1]);
    EXPECT_EQ(out.bindposes[2], glm::inverse(other->localToWorldMatrix()));
    EXPECT_EQ(out.boneWeights[2], Weights({{0, 0.5f}, {1, 0.5f}}));
    EXPECT_EQ(out.boneWeights[5], Weights({{0, 1}}));  // only on the missing bone: to target 0
    EXPECT_EQ(out.boneWeights[6], Weights({{0, 1}}));  // its other half scaled back to 1
}

TEST(TextureAtlasTest, PacksPaddedAndRefusesWhatDoesNotFit) {
    Texture2D red(100, 50), blue(30, 30);
    red.Fill({255, 0, 0, 255});
    blue.Fill({0, 0, 255, 255});
    std::vector<Rect> rects;
    auto atlas = PackTextures({&red, &blue}, 10, 256, rects);
    ASSERT_TRUE(atlas);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_FLOAT_EQ(rects[0].width, 100.0f / 256);
    EXPECT_FLOAT_EQ(rects[1].height, 30.0f / 256);
    for (int i = 0; i < 2; ++i) {
        const Texture2D& t = i ? blue : red;
        const Rect& r = rects[size_t(i)];
        Color32 c = atlas->GetPixel32(int(r.x * 256) + 3, int(r.y * 256) + 3);
        EXPECT_EQ(c, t.GetPixel32(0, 0));
        // Apart by at least the padding.
        const Rect& o = rects[size_t(1 - i)];
        bool apart =
            r.x >= o.x + o.width + 10.0f / 256 - 1e-6f || o.x >= r.x + r.width + 10.0f / 256 - 1e-6f ||
            r.y >= o.y + o.height + 10.0f / 256 - 1e-6f || o.y >= r.y + r.height + 10.0f / 256 - 1e-6f;
        EXPECT_TRUE(apart);
    }
    Texture2D big(300, 10);
    EXPECT_FALSE(PackTextures({&big}, 10, 256, rects));
    Texture2D half(200, 200);
    EXPECT_FALSE(PackTextures({&half, &half}, 10, 256, rects));
}

}  // namespace
