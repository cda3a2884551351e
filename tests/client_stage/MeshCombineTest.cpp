/*
 * Checks three kinds of mesh merging: an avatar taking a part onto its own skeleton, and skinned
 * or static pieces packed into one texture atlas. The tests build quads, plain textures and object
 * trees by hand, run the merge and read the renderer, mesh and atlas that result. The avatar
 * merges when UpdateAvatar is called; the combine components have done it one frame after they are
 * added. Source meshes and textures belong to the test and are handed on as raw pointers, so they
 * have to outlive the merge and its checks.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "stage/AvatarControll.h"
#include "stage/MeshCombine.h"
#include "support/EngineFixture.h"

using namespace engine;
using client::AvatarControll;

namespace {

// A unit quad in the XY plane with texture coordinates 0..1, every vertex on bone 0 (and
// half on bone 1 when there are two).
std::unique_ptr<Mesh> Quad(const std::string& name, int bones) {
    auto m = std::make_unique<Mesh>(name);
    m->vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The first index is the (0, 0) corner and the third the (1, 1) corner. The test of two
    // materials measures a sub-mesh by these two, so the order matters.
    m->SetTriangles({0, 3, 2, 2, 1, 0});
    // The bind poses are identities, so a skinned vertex ends up at its own position moved by the
    // bone.
    for (int b = 0; b < bones; ++b) m->bindposes.push_back(Matrix4x4(1.0f));
    BoneWeight w;
    // The weights of a vertex add up to 1 in both cases: a single 1, or two halves.
    w.weight[0] = bones > 1 ? 0.5f : 1;
    if (bones > 1) w.boneIndex[1] = 1, w.weight[1] = 0.5f;
    m->boneWeights.assign(4, w);
    return m;
}

std::unique_ptr<Texture2D> Solid(int w, int h, Color32 c) {
    // With one flat colour, a pixel read from the atlas tells which texture was packed there.
    auto t = std::make_unique<Texture2D>(w, h);
    t->Fill(c);
    return t;
}

Transform* Child(Transform* parent, const std::string& name) {
    Transform* t = GameObject::Create(name)->transform();
    t->SetParent(parent, false);
    return t;
}

class MeshCombineTest : public testsupport::EngineTest {
protected:
    // A piece under `parent`: its own object with a skinned (or static) renderer.
    GameObject* Piece(Transform* parent, const std::string& name, Mesh* mesh, Texture2D* tex,
                      std::vector<Transform*> bones, bool skinned = true) {
        Transform* t = Child(parent, name);
        // The fixture owns the materials because renderers get raw pointers. Growth of the vector
        // moves the unique_ptrs but not the materials, so those pointers stay good. back() is the
        // latest piece's material, which a test can go on to change.
        materials.push_back(std::make_unique<Material>("Unlit/Texture"));
        materials.back()->SetMainTexture(tex);
        if (skinned) {
            auto* r = t->gameObject()->AddComponent<SkinnedMeshRenderer>();
            r->SetSharedMesh(mesh);
            r->SetSharedMaterial(materials.back().get());
            r->SetBones(bones);
        } else {
            t->gameObject()->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
            t->gameObject()->AddComponent<MeshRenderer>()->SetSharedMaterial(materials.back().get());
        }
        return t->gameObject();
    }
    std::vector<std::unique_ptr<Material>> materials;
};

TEST_F(MeshCombineTest, AnAvatarMergesItsPartsAndRebindsTheirBonesByName) {
    GameObject* avatar = GameObject::Create("Avatar");
    Transform* hips = Child(avatar->transform(), "Hips");
    Transform* head = Child(hips, "Head");
    head->SetLocalPosition({0, 2, 0});
    auto bodyMesh = Quad("body", 1);
    auto red = Solid(4, 4, {255, 0, 0, 255});
    // This renderer receives the merged result: its own quad and its binding to Hips are replaced,
    // as the bone list checked below shows.
    Piece(avatar->transform(), "Body", bodyMesh.get(), red.get(), {hips});

    // The hat's own skeleton has "Head" and a "Feather" the avatar lacks.
    GameObject* hat = GameObject::Create("Hat");
    Transform* hatHead = Child(hat->transform(), "Head");
    Transform* feather = Child(hatHead, "Feather");
    auto hatMesh = Quad("hat", 2);
    Piece(hat->transform(), "HatMesh", hatMesh.get(), red.get(), {hatHead, feather});
    GameObject* other = GameObject::Create("OtherHat");
    GameObject* badge = GameObject::Create("Badge");  // a part with no skinned mesh is not merged

    auto ctl = AvatarControll::CreateNew(avatar);
    ctl->SetPart(4, 9, badge);
    EXPECT_EQ(ctl->GetPartId(3), 0u);
    // The arguments are slot 3, part id 7 and the object; a slot that was never set has id 0.
    ctl->SetPart(3, 7, hat);
    ctl->SetPart(3, 7, other);  // the same id: kept as it was
    EXPECT_EQ(ctl->_avatarParts[3]._partObj.get(), hat);
    // UpdateAvatar gives up the hat, after which its raw pointer may not be used. These
    // references, taken beforehand, can still be asked whether the object exists.
    Ref<GameObject> hatRef(hat), otherRef(other), badgeRef(badge);
    ctl->UpdateAvatar();
    EXPECT_EQ(log.Count("AvatarControll.UpdateAvatar: part bone 'Feather' has no namesake under 'Avatar'"),
              1);
    // A frame has to pass before the hat is gone. OtherHat was never accepted and the badge was
    // not merged, so both live on, and slot 3 keeps its id without its object.
    Frames(1);
    EXPECT_FALSE(hatRef);
    EXPECT_TRUE(otherRef);
    EXPECT_TRUE(badgeRef);
    EXPECT_EQ(ctl->GetPartId(3), 7u);

    auto* body = avatar->transform()->Find("Body")->gameObject()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_EQ(body->bones(), std::vector<Transform*>{head});  // shortened by the missing bone
    Mesh* merged = body->sharedMesh();
    ASSERT_EQ(merged->subMeshCount(), 1);
    ASSERT_EQ(body->sharedMaterials().size(), 1u);
    // Half on Head and half on Feather: with Feather dropped the weights become 0.5 + 0.5 = 1 on
    // Head, so the vertex does not shrink towards the origin.
    EXPECT_EQ(merged->boneWeights[0].weight[0], 1.0f);  // the feather's half went to the head
    // Vertex 2 is (1, 1, 0), and Head stands at y 2 with an identity bind pose, so its skinned y
    // is 1 + 2 = 3.
    body->UpdateSkin();
    EXPECT_NEAR(body->skinnedMesh().vertices[2].y, 3, 1e-5f);  // (1, 1) on the head at y 2

    // A part whose object is gone adds nothing the next time.
    ctl->UpdateAvatar();
    EXPECT_EQ(body->sharedMesh()->vertexCount(), 0);
}

TEST_F(MeshCombineTest, SkinnedPiecesShareOneAtlasWithTheirCoordinatesRemapped) {
    GameObject* root = GameObject::Create("Character");
    Transform* bone = Child(root->transform(), "Bone");
    auto m1 = Quad("a", 1), m2 = Quad("b", 1);
    // The sizes and colours differ, so swapped or overlapping places in the atlas would show in
    // the checks below.
    auto red = Solid(64, 32, {255, 0, 0, 255}), blue = Solid(16, 16, {0, 0, 255, 255});
    GameObject* p1 = Piece(root->transform(), "PieceA", m1.get(), red.get(), {bone});
    GameObject* p2 = Piece(root->transform(), "PieceB", m2.get(), blue.get(), {bone});
    root->AddComponent<client::SkinMeshCombine>();
    Frames(1);

    auto* r = root->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(r);
    EXPECT_FALSE(p1->activeSelf());
    EXPECT_FALSE(p2->activeSelf());
    // Both pieces hang on the same bone, and the merged list holds it once.
    EXPECT_EQ(r->bones(), std::vector<Transform*>{bone});
    auto* atlas = dynamic_cast<Texture2D*>(r->sharedMaterial()->mainTexture());
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->width(), 1024);
    EXPECT_EQ(r->sharedMaterial()->shader(), "Unlit/Texture");
    Mesh* mesh = r->sharedMesh();
    ASSERT_EQ(mesh->vertexCount(), 8);
    ASSERT_EQ(mesh->subMeshCount(), 2);
    // The middle of each piece's texture lands on its own colour; the sources are untouched.
    for (int piece = 0; piece < 2; ++piece) {
        // Each quad has four vertices, so piece 1 starts at index 4, and its corners 4 and 6
        // average to the middle of its area.
        Vector2 mid = (mesh->uv[size_t(piece * 4)] + mesh->uv[size_t(piece * 4 + 2)]) * 0.5f;
        Color32 c = atlas->GetPixel32(int(mid.x * 1024), int(mid.y * 1024));
        EXPECT_EQ(c, (piece ? Color32{0, 0, 255, 255} : Color32{255, 0, 0, 255}));
    }
    // Textures are packed at their own size: 64 / 1024 = 0.0625 wide and 32 / 1024 = 0.03125 high.
    Vector2 size = mesh->uv[2] - mesh->uv[0];
    EXPECT_NEAR(size.x, 64.0f / 1024, 1e-6f);
    EXPECT_NEAR(size.y, 32.0f / 1024, 1e-6f);
    // The source mesh still reaches (1, 1): the remapped coordinates are written to the merged
    // mesh alone.
    EXPECT_EQ(m1->uv[2], Vector2(1, 1));
}

TEST_F(MeshCombineTest, APieceOfTwoMaterialsPacksBothAndEachSubMeshTakesItsOwn) {
    // An avatar's outfit: two quads in one mesh, one sub-mesh and one material each.
    GameObject* root = GameObject::Create("Worker");
    Transform* bone = Child(root->transform(), "Bone");
    auto outfit = Quad("outfit", 1), body = Quad("body", 1);
    // Vertices 4 to 7 form a second quad two units higher. Every per-vertex array has to grow to 8
    // with them, and the new triangles go into sub-mesh 1.
    outfit->vertices.insert(outfit->vertices.end(), {{0, 2, 0}, {1, 2, 0}, {1, 3, 0}, {0, 3, 0}});
    outfit->uv.insert(outfit->uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    outfit->boneWeights.resize(8, outfit->boneWeights[0]);
    outfit->SetTriangles({4, 7, 6, 6, 5, 4}, 1);
    auto hair = Solid(32, 32, {120, 60, 20, 255}), shirt = Solid(48, 24, {0, 200, 0, 255}),
         skin = Solid(16, 16, {250, 210, 180, 255});
    GameObject* piece = Piece(root->transform(), "Outfit", outfit.get(), hair.get(), {bone});
    auto strands = Solid(8, 8, {128, 128, 255, 255});
    // back() is the hair material that Piece has just added. The shirt's material becomes back()
    // next and has to be given to the renderer before the Body piece adds another one.
    materials.back()->SetTexture("_BumpMap", strands.get());
    materials.push_back(std::make_unique<Material>("Unlit/Texture"));
    materials.back()->SetMainTexture(shirt.get());
    auto* pr = piece->GetComponent<SkinnedMeshRenderer>();
    pr->SetSharedMaterials({pr->sharedMaterial(), materials.back().get()});
    Piece(root->transform(), "Body", body.get(), skin.get(), {bone});
    root->AddComponent<client::SkinMeshCombine>();
    Frames(1);

    auto* r = root->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(r);
    // Two sub-meshes of the outfit and one of the body remain three, but they share one atlas and
    // therefore one material.
    ASSERT_EQ(r->sharedMaterials().size(), 1u);
    auto* atlas = dynamic_cast<Texture2D*>(r->sharedMaterial()->mainTexture());
    ASSERT_TRUE(atlas);
    EXPECT_EQ(r->sharedMaterial()->GetTexture("_BumpMap"), nullptr)
        << "the hair's normal map does not follow the atlas";
    Mesh* mesh = r->sharedMesh();
    ASSERT_EQ(mesh->subMeshCount(), 3);
    // Each sub-mesh's quad, from its (0, 0) corner to its (1, 1) corner (triangle indices 0
    // and 2), lies on its own material's colour.
    const Color32 want[] = {{120, 60, 20, 255}, {0, 200, 0, 255}, {250, 210, 180, 255}};
    auto corners = [&](int s) {
        const auto& t = mesh->GetTriangles(s);
        return std::pair(mesh->uv[size_t(t[0])], mesh->uv[size_t(t[2])]);
    };
    for (int s = 0; s < 3; ++s) {
        auto [a, c] = corners(s);
        Vector2 mid = (a + c) * 0.5f;
        EXPECT_EQ(atlas->GetPixel32(int(mid.x * 1024), int(mid.y * 1024)), want[s]) << "sub-mesh " << s;
    }
    // Sub-mesh 1 is the shirt, so its area is 48 by 24 pixels and not the hair's 32 by 32.
    auto [a, c] = corners(1);
    Vector2 size = c - a;
    EXPECT_NEAR(size.x, 48.0f / 1024, 1e-6f);
    EXPECT_NEAR(size.y, 24.0f / 1024, 1e-6f);
}

TEST_F(MeshCombineTest, StaticPiecesMergeInWorldSpaceAndAnOversizedAtlasChangesNothing) {
    GameObject* root = GameObject::Create("Model");
    auto quad = Quad("q", 0);
    auto red = Solid(8, 8, {255, 0, 0, 255}), green = Solid(8, 8, {0, 255, 0, 255});
    // Both pieces use the same mesh object, so their offset has to come from the transforms.
    GameObject* a = Piece(root->transform(), "A", quad.get(), red.get(), {}, false);
    GameObject* b = Piece(root->transform(), "B", quad.get(), green.get(), {}, false);
    b->transform()->SetLocalPosition({2, 0, 0});
    auto* combine = root->AddComponent<client::StaticMeshCombine>();
    Frames(1);
    auto* mesh = root->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_TRUE(mesh);
    // Static pieces collapse into a single sub-mesh, whereas the skinned merge keeps one for each
    // source sub-mesh.
    EXPECT_EQ(mesh->subMeshCount(), 1);
    ASSERT_EQ(mesh->vertexCount(), 8);
    // Index 6 is vertex 2 of the second quad: (1, 1, 0) moved by B's (2, 0, 0) gives (3, 1, 0).
    EXPECT_EQ(mesh->vertices[6], Vector3(3, 1, 0));
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(root->GetComponent<MeshRenderer>()->shadowCastingMode, combine->shadowCastingMode);

    GameObject* big = GameObject::Create("Big");
    // At 1100 pixels wide this texture exceeds the 1024 atlas by itself, so one piece is enough to
    // make the packing fail.
    auto huge = Solid(1100, 4, {1, 2, 3, 255});
    GameObject* c = Piece(big->transform(), "C", quad.get(), huge.get(), {}, false);
    big->AddComponent<client::StaticMeshCombine>();
    Frames(1);
    EXPECT_EQ(
        log.Count(
            "StaticMeshCombine on 'Big': the main textures of its 1 pieces do not fit one 1024 x 1024 atlas; "
            "nothing is combined"),
        1);
    // The piece has to stay visible, because no merged mesh takes its place.
    EXPECT_TRUE(c->activeSelf());
}

}  // namespace
