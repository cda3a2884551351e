// glTF models packed by the content builder: the test model (content/tools/make_test_glb.py
// writes tests/data/gltf/Lamp.glb) loads as a template with its hierarchy, materials, skinned
// cable and clip; files that cannot be imported are one warning each and the build goes on.
#include <gtest/gtest.h>

#include <filesystem>

#include "ContentFixture.h"
#include "engine/anim/Animation.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine_draw/DrawSupport.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

fs::path TestModel() {
    return testsupport::SourceDir() / "tests/data/gltf/Lamp.glb";
}

// One triangle in a .gltf: `buffer` holds the buffer's uri, `extra` goes in at the top level,
// `count` is the position accessor's element count.
std::string Triangle(const std::string& buffer, const std::string& extra = "", size_t count = 3) {
    // `extra` goes in front of "scenes", so it must end with a comma unless it is empty. The
    // buffer stays at 36 bytes, three corners of three 4-byte floats, whatever `count` says, so a
    // larger count describes an accessor that overruns it. Tests below find and replace pieces of
    // this text, so its spacing and line breaks matter to them.
    return R"({"asset": {"version": "2.0"}, )" + extra + R"("scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Tri", "mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": )" +
           std::to_string(count) + R"(, "type": "VEC3"}],
        "bufferViews": [{"buffer": 0, "byteLength": 36}],
        "buffers": [{"byteLength": 36, )" +
           buffer + "}]}";
}
// The buffer travels inside the model as a data URI, so models made with it need no file beside
// them.
const char* kTriangleData =
    R"("uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA")";

// WriteContent supplies the source tree, and `build` holds what packing it reported. Tests call
// Initialize before they load anything through mgr().
class GltfTest : public testcontent::ContentTest {
protected:
    // Taking the address of a physics function makes the linker keep that object file, and with it
    // the registrations that run at program start; left out, a static library's unused objects are
    // dropped. The assertion keeps the pointer in use.
    void SetUp() override {
        // The camera registers its template fields beside the physics components: link them.
        static int (*const linkPhysics)() = &Physics::colliderCount;
        ASSERT_NE(linkPhysics, nullptr);
        ContentTest::SetUp();
    }
    void WriteContent(const fs::path& src) override {
        testcontent::WriteSource(src, R"(, {"path": "Models"})");
        auto models = src / "Assets/AssetsPackage/Models";
        // The model lies one folder deeper than the others, so the paths of its parts are tested
        // with a subfolder in them.
        fs::create_directories(models / "Tools");
        fs::copy_file(TestModel(), models / "Tools/Lamp.glb");
        // A .gltf with its buffer beside it, and a template using a material of the model.
        // Unlit, masked, its texture beside it, no normals in the file.
        std::string tri =
            Triangle(R"("uri": "tri.bin")", R"("materials": [{"name": "Flat", "alphaMode": "MASK",
            "alphaCutoff": 0.3, "pbrMetallicRoughness": {"baseColorFactor": [0, 1, 0, 1], "baseColorTexture": {"index": 0}},
            "extensions": {"KHR_materials_unlit": {}}}],
            "textures": [{"source": 0}], "images": [{"uri": "dot%20beside.png"}], )");
        // The name has a space where the model's uri has %20, so the importer must decode the uri
        // before it looks for the file.
        testcontent::WritePng(models / "dot beside.png");
        const std::string attributes = R"("POSITION": 0})";
        // Depends on Triangle's exact text: if it no longer holds this piece, find gives npos and
        // replace throws.
        tri.replace(tri.find(attributes), attributes.size(), attributes + R"(, "material": 0)");
        testcontent::Write(models / "Tri.gltf", tri);
        // Nine floats, the 36 bytes that Triangle declares: corners at the origin, at x = 1 and at
        // y = 1.
        const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        ASSERT_TRUE(engine::files::WriteBytes((models / "tri.bin").string(), corners, sizeof corners));
        // Node names: none, twice among siblings, with a slash.
        std::string names = Triangle(kTriangleData);
        // Must equal Triangle's text to the letter, including the line break and the indent. It is
        // used again for the chain below.
        const std::string nodes = R"("scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Tri", "mesh": 0}])";
        // Node 4 is a child of node 1, so three nodes are called Twin but only nodes 1 and 2 are
        // siblings.
        names.replace(names.find(nodes), nodes.size(), R"("scenes": [{"nodes": [0, 1, 2, 3]}],
            "nodes": [{"mesh": 0}, {"name": "Twin", "children": [4]}, {"name": "Twin"}, {"name": "a/b"}, {"name": "Twin"}])");
        testcontent::Write(models / "Names.gltf", names);
        // The deepest hierarchy taken: 100 nodes, a mesh at the bottom.
        std::string chain = Triangle(kTriangleData);
        std::string deep = R"("scenes": [{"nodes": [0]}], "nodes": [)";
        // Node i has the single child i + 1, up to node 99, which carries the mesh instead. One
        // node more is refused, as the "Deep.gltf" case of the build test shows.
        for (int i = 0; i < 100; ++i)
            deep += (i ? ", " : "") + (i < 99 ? R"({"children": [)" + std::to_string(i + 1) + "]}"
                                              : std::string(R"({"mesh": 0})"));
        chain.replace(chain.find(nodes), nodes.size(), deep + "]");
        testcontent::Write(models / "Chain.gltf", chain);
        // The material's path names no file in the source tree: the importer makes it, under the
        // model's own path with ".parts" added.
        testcontent::Write(models / "Plain.prefab",
                           R"({"name": "Plain", "components": [{"type": "MeshRenderer",
            "sharedMaterials": [{"asset": "Models/Tools/Lamp.glb.parts/Materials/Glass.mat"}]}]})");
    }
};

// Looks a node up by its path below the root. A missing one is recorded as a failure without
// ending the test, and null is returned.
Transform* Child(GameObject* root, const std::string& path) {
    Transform* t = root->transform()->Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t;
}

// Compares within a ten-thousandth of a unit, since values pass through float conversion; a
// failure prints both vectors.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_LT(glm::length(a - b), 1e-4f) << what << ": (" << a.x << ", " << a.y << ", " << a.z
                                         << ") against (" << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST_F(GltfTest, TheModelLoadsAsATemplateWithItsNodesByName) {
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(build.warnings.empty()) << build.warnings.front();
    Initialize();
    // Paths are given relative to the package root, and asking for a GameObject yields the Prefab
    // it is made from.
    Object* asset = mgr()->LoadAsset("Models/Tools/Lamp.glb", "GameObject");
    ASSERT_NE(dynamic_cast<Prefab*>(asset), nullptr);
    GameObject* lamp = InstantiateObject(asset);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->name(), "Lamp(Clone)");
    // Comparing with an empty list, rather than testing for emptiness, prints the errors when
    // there are any.
    EXPECT_EQ(log.errors(), std::vector<std::string>{});

    // Placement: glTF's right-handed space mirrored to the engine's (z negated, turns about X
    // and Y reversed).
    struct Place {
        // Values as the engine should hold them. A position (x, y, z) in the file becomes (x, y,
        // -z), so View's -3 is 3 there, and the arm's turn of 30 degrees about X becomes -30.
        const char* path;
        Vector3 position, euler;
    } places[] = {
        {"Base", {0, 0, 0}, {0, 0, 0}},
        {"Base/Arm", {0, 0.3f, -0.1f}, {-30, 0, 0}},
        {"Base/Arm/Shade", {0, 0.2f, 0}, {0, 0, 0}},
        {"Base/Bulb", {0, 0.25f, 0}, {0, 0, 0}},
        {"Cable", {0, 0, 0}, {0, 0, 0}},
        {"Bone0", {0.5f, 0, 0}, {0, 0, 0}},
        {"Bone0/Bone1", {0.5f, 0, 0}, {0, 0, 0}},
        {"View", {0, 1, -3}, {0, 0, 0}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.path);
        Transform* t = Child(lamp, p.path);
        // Goes on to the next node, so one missing path does not hide mistakes in the others.
        if (!t) continue;
        ExpectNear(t->localPosition(), p.position, "position");
        // Compares the angle between the rotations, as different Euler triples can describe the
        // same turn.
        EXPECT_LT(math::Angle(t->localRotation(), math::Euler(p.euler)), 0.01f);
    }

    // Materials.
    struct Look {
        // Alpha mode and render queue go together: 0 with 2000 for the opaque Metal, 2 with 3000
        // for the half transparent Glass, and further down 1 with 2450 for the masked triangle.
        const char* path;
        const char* material;
        Color color, emission;
        float metallic, roughness, alphaMode, doubleSided, bumpScale;
        int renderQueue;
        bool textured;
    } looks[] = {
        {"Base", "Metal", {0.8f, 0.7f, 0.6f, 1}, {0, 0, 0, 1}, 0.9f, 0.3f, 0, 0, 0.5f, 2000, true},
        {"Base/Arm/Shade", "Metal", {0.8f, 0.7f, 0.6f, 1}, {0, 0, 0, 1}, 0.9f, 0.3f, 0, 0, 0.5f, 2000, true},
        {"Base/Arm", "Glass", {0.2f, 0.4f, 1, 0.5f}, {1, 0.5f, 0, 1}, 0, 0.1f, 2, 1, 1, 3000, false},
        {"Cable", "Metal", {0.8f, 0.7f, 0.6f, 1}, {0, 0, 0, 1}, 0.9f, 0.3f, 0, 0, 0.5f, 2000, true},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(l.path);
        Transform* t = Child(lamp, l.path);
        // Asked for by the base class, because the cable has a skinned renderer and the others a
        // plain one.
        auto* r = t ? t->gameObject()->GetComponent<Renderer>() : nullptr;
        ASSERT_TRUE(r && r->sharedMaterial());
        Material* m = r->sharedMaterial();
        // The same object, not an equal one: nodes using one glTF material share a single asset,
        // which can also be loaded by its path.
        EXPECT_EQ(
            m, mgr()->LoadAsset(std::string("Models/Tools/Lamp.glb.parts/Materials/") + l.material + ".mat"));
        EXPECT_EQ(m->shader(), "Standard");
        EXPECT_EQ(m->GetColor("_Color"), l.color);
        EXPECT_EQ(m->GetColor("_EmissionColor"), l.emission);
        EXPECT_FLOAT_EQ(m->GetFloat("_Metallic"), l.metallic);
        EXPECT_FLOAT_EQ(m->GetFloat("_Roughness"), l.roughness);
        EXPECT_FLOAT_EQ(m->GetFloat("_AlphaMode"), l.alphaMode);
        // Both materials expect 0.5, which is glTF's default for the cutoff; the triangle further
        // down sets 0.3 to show that a value in the file is taken.
        EXPECT_FLOAT_EQ(m->GetFloat("_Cutoff"), 0.5f);
        EXPECT_FLOAT_EQ(m->GetFloat("_DoubleSided"), l.doubleSided);
        EXPECT_FLOAT_EQ(m->GetFloat("_BumpScale"), l.bumpScale);
        EXPECT_FLOAT_EQ(m->GetFloat("_OcclusionStrength"), 1);
        EXPECT_EQ(m->renderQueue, l.renderQueue);
        EXPECT_EQ(m->mainTexture() != nullptr, l.textured);
        if (l.textured) {
            EXPECT_EQ(m->GetTexture("_BumpMap"), m->mainTexture());  // one image, two textures
        }
    }
    // The embedded PNG: red on the top half, blue below (row 0 at the bottom).
    auto* tex =
        dynamic_cast<Texture2D*>(mgr()->LoadAsset("Models/Tools/Lamp.glb.parts/Textures/Stripes.png"));
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 4);
    // The image is 4 pixels high, so y = 3 is its top row.
    EXPECT_EQ(tex->GetPixel32(1, 3), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(tex->GetPixel32(1, 0), (Color32{0, 0, 255, 255}));
    // A template of the package uses a material of the model.
    GameObject* plain = InstantiateObject(mgr()->LoadAsset("Models/Plain.prefab"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetComponent<MeshRenderer>()->sharedMaterial(),
              mgr()->LoadAsset("Models/Tools/Lamp.glb.parts/Materials/Glass.mat"));

    // Light and camera (the camera imported switched off).
    auto* light = Child(lamp, "Base/Bulb")->gameObject()->GetComponent<Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->type, LightType::Spot);
    // glTF gives the half angle of the cone in radians and the engine wants the whole one in
    // degrees: 0.5 becomes 57.3.
    EXPECT_NEAR(light->spotAngle, 2 * 0.5f * math::Rad2Deg, 1e-3f);
    EXPECT_FLOAT_EQ(light->intensity, 2);
    EXPECT_FLOAT_EQ(light->range, 5);
    auto* camera = Child(lamp, "View")->gameObject()->GetComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->enabled());
    // Also radians in the file: 0.8 is about 45.8 degrees.
    EXPECT_NEAR(camera->fieldOfView(), 0.8f * math::Rad2Deg, 1e-3f);

    // The .gltf beside its buffer (not packed as an asset of its own) and its image: unlit,
    // masked, its normal computed (glTF's counter-clockwise front, +z, mirrored).
    GameObject* tri = InstantiateObject(mgr()->LoadAsset("Models/Tri.gltf"));
    ASSERT_NE(tri, nullptr);
    Transform* node = Child(tri, "Tri");
    ASSERT_NE(node, nullptr);
    Material* flat = node->gameObject()->GetComponent<MeshRenderer>()->sharedMaterial();
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->shader(), "Unlit/Texture");
    EXPECT_EQ(flat->GetColor("_Color"), Color(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(flat->GetFloat("_AlphaMode"), 1);
    EXPECT_FLOAT_EQ(flat->GetFloat("_Cutoff"), 0.3f);
    EXPECT_EQ(flat->renderQueue, 2450);
    // The unlit shader has no use for the metallic value, so the property must be absent and not
    // merely zero.
    EXPECT_FALSE(flat->HasProperty("_Metallic"));
    auto* dot = dynamic_cast<Texture2D*>(flat->mainTexture());
    ASSERT_NE(dot, nullptr);
    // An image beside the model is packed as one of its parts, with the space in its name turned
    // into an underscore.
    EXPECT_EQ(dot, mgr()->LoadAsset("Models/Tri.gltf.parts/Textures/dot_beside.png"));
    EXPECT_EQ(dot->width(), 1);
    const Mesh* triangle = node->gameObject()->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_TRUE(triangle && triangle->normals.size() == 3);
    // In the file the edges (1, 0, 0) and (0, 1, 0) have the cross product +z, and mirroring z
    // makes it -z.
    ExpectNear(triangle->normals[0], Vector3(0, 0, -1), "computed normal");
    EXPECT_TRUE(triangle->tangents.empty());  // no uv
    std::string bundle, name;
    // The importer reads the buffer into the mesh, so the path map must have no entry for the raw
    // file.
    EXPECT_FALSE(mgr()->MapAssetPath("Models/tri.bin", bundle, name));
}

TEST_F(GltfTest, NodesWithoutANameOrWithTheNameOfASiblingGetTheirOwnAndHierarchiesNest) {
    Initialize();
    GameObject* copy = InstantiateObject(mgr()->LoadAsset("Models/Names.gltf"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Names(Clone)");
    std::vector<std::string> children;
    for (int i = 0; i < copy->transform()->childCount(); ++i)
        children.push_back(copy->transform()->GetChild(i)->name());
    // A node without a name is called after its index, the second Twin gets a number, and the
    // slash is replaced because Find uses it to separate path steps.
    EXPECT_EQ(children, (std::vector<std::string>{"Node0", "Twin", "Twin_2", "a_b"}));
    ASSERT_NE(Child(copy, "Twin/Twin"), nullptr);  // a child may share its parent's name
    EXPECT_NE(Child(copy, "Node0")->gameObject()->GetComponent<MeshRenderer>(), nullptr);
    GameObject* chain = InstantiateObject(mgr()->LoadAsset("Models/Chain.gltf"));
    ASSERT_NE(chain, nullptr);
    std::string bottom = "Node0";
    // Builds Node0/Node1/.../Node99, with names made from the indices since the chain has none.
    for (int i = 1; i < 100; ++i) bottom += "/Node" + std::to_string(i);
    ASSERT_NE(Child(chain, bottom), nullptr);
    EXPECT_NE(Child(chain, bottom)->gameObject()->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

TEST_F(GltfTest, MeshesKeepTheirAttributesAndTheSkinItsBones) {
    Initialize();
    GameObject* lamp = InstantiateObject(mgr()->LoadAsset("Models/Tools/Lamp.glb"));
    ASSERT_NE(lamp, nullptr);

    // The base: no tangents in the file (computed), two uv sets, vertex colours.
    auto* filter = Child(lamp, "Base")->gameObject()->GetComponent<MeshFilter>();
    ASSERT_TRUE(filter && filter->sharedMesh());
    const Mesh& base = *filter->sharedMesh();
    EXPECT_EQ(base.vertexCount(), 24);
    EXPECT_EQ(base.tangents.size(), 24u);
    ASSERT_EQ(base.uv2.size(), 24u);
    // The file's second uv set is half the first, measured from the top, while the engine measures
    // v from the bottom. With v' = 1 - v, half of v becomes 1 - (1 - v') / 2 = 0.5 + v' / 2, hence
    // the added 0.5; u is simply halved.
    EXPECT_LT(glm::length(base.uv2[3] - (base.uv[3] * 0.5f + Vector2(0, 0.5f))),
              1e-6f);  // the file's 0.5 uv, v flipped
    ASSERT_EQ(base.colors.size(), 24u);
    EXPECT_EQ(base.colors[5], Color(1, 0.5f, 0.25f, 1));

    // The shade: tangents from the file agree with the ones the engine computes.
    const Mesh& shade =
        *Child(lamp, "Base/Arm/Shade")->gameObject()->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_EQ(shade.tangents.size(), 4u);
    // Works on a copy, as recalculating on the shared mesh would overwrite the very tangents being
    // checked.
    Mesh computed(shade);
    computed.RecalculateTangents();
    for (size_t v = 0; v < 4; ++v) {
        EXPECT_EQ(shade.tangents[v], computed.tangents[v]) << "vertex " << v;
        ExpectNear(shade.normals[v], Vector3(0, 0, -1), "normal");  // glTF +z, mirrored
    }
    // Triangles wound as the engine's content is: (b - a) x (c - a) along the normal.
    for (int s = 0; s < shade.subMeshCount(); ++s) {
        const auto& t = shade.GetTriangles(s);
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            Vector3 a = shade.vertices[size_t(t[i])], b = shade.vertices[size_t(t[i + 1])],
                    c = shade.vertices[size_t(t[i + 2])];
            // Mirroring z turns the winding round, so the importer must swap two corners of each
            // triangle. Corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give +z against the mirrored
            // normal -z, a dot product of -1; with the last two exchanged it is 1.
            EXPECT_GT(glm::dot(glm::cross(b - a, c - a), shade.normals[size_t(t[i])]), 0)
                << "triangle " << i / 3;
        }
    }

    // The cable: skinned over Bone0 and Bone1 of this copy.
    auto* skin = Child(lamp, "Cable")->gameObject()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(skin && skin->sharedMesh());
    auto bones = skin->bones();
    ASSERT_EQ(bones.size(), 2u);
    ASSERT_TRUE(bones[0] && bones[1]);
    EXPECT_EQ(bones[0]->name(), "Bone0");
    EXPECT_EQ(bones[1]->name(), "Bone1");
    EXPECT_EQ(bones[1]->parent(), bones[0]);
    // The bones must belong to this instance and not to the template, which the link up to the
    // copy's own root proves.
    EXPECT_EQ(bones[0]->parent(), lamp->transform());
    EXPECT_EQ(skin->rootBone(), bones[0]);
    const Mesh& cable = *skin->sharedMesh();
    ASSERT_EQ(cable.bindposes.size(), 2u);
    for (size_t b = 0; b < 2; ++b) {  // at rest each bone's placement undoes its bind pose
        // Bone1 rests at x = 0.5 + 0.5 = 1, so its bind pose moves the point from 0.3 to -0.7 and
        // the bone moves it back. All three coordinates differ and none is zero, so a swapped or
        // mirrored axis would show.
        Matrix4x4 m = bones[b]->localToWorldMatrix() * cable.bindposes[b];
        ExpectNear(Vector3(m * Vector4(0.3f, 0.2f, 0.1f, 1)), Vector3(0.3f, 0.2f, 0.1f), "bind pose");
    }
    ASSERT_EQ(cable.boneWeights.size(), 10u);
    // Vertex 2 is shared by both bones, and its weights 0.75 and 0.25 add up to 1.
    EXPECT_EQ(cable.boneWeights[2].boneIndex[0], 0);
    EXPECT_FLOAT_EQ(cable.boneWeights[2].weight[0], 0.75f);
    EXPECT_EQ(cable.boneWeights[2].boneIndex[1], 1);
    EXPECT_FLOAT_EQ(cable.boneWeights[2].weight[1], 0.25f);
    EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

TEST_F(GltfTest, TheClipOnTheTemplateMovesItsNodes) {
    Initialize();
    GameObject* lamp = InstantiateObject(mgr()->LoadAsset("Models/Tools/Lamp.glb"));
    ASSERT_NE(lamp, nullptr);
    // The component sits on the root of the copy, from where the clip reaches the nodes by their
    // paths.
    auto* anim = lamp->GetComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_FALSE(anim->isPlaying());  // not on its own
    ASSERT_TRUE(anim->Play("Swing"));
    Frames(45);
    AnimationState* state = anim->GetState("Swing");
    ASSERT_NE(state, nullptr);
    // Expected values are worked out from the clip's own time, not from the number of frames, so
    // the test needs no exact frame length.
    const float t = state->time;
    // The lower bound puts the time past 0.5 s, where the arm's scale steps to 2.
    ASSERT_GT(t, 0.6f);
    ASSERT_LT(t, 0.95f);
    Transform* arm = Child(lamp, "Base/Arm");
    // At t = 0.75, for example, y is 0.3 + 0.15 = 0.45; x and z keep their rest values.
    ExpectNear(arm->localPosition(), Vector3(0, 0.3f + 0.2f * t, -0.1f), "arm position");
    ExpectNear(arm->localScale(), Vector3(2), "arm scale (stepped at 0.5 s)");
    // 30 degrees about X at rest, then up to 90 about Y on top (mirrored: -30 and -90 t).
    Quaternion want = math::Euler(0, -90 * t, 0) * math::Euler(-30, 0, 0);
    EXPECT_LT(math::Angle(arm->localRotation(), want), 0.5f);
    // A turn about Z keeps its sign when z is mirrored, unlike those about X and Y: at t = 0.75 it
    // is +33.75 degrees.
    EXPECT_LT(math::Angle(Child(lamp, "Bone0/Bone1")->localRotation(), math::Euler(0, 0, 45 * t)), 0.5f);
    EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

// The copy draws where its base is: probed from above (64 pixels a unit) inside the base's
// 0.4 x 0.4 top, away from the arm and shade above its middle, and beside it.
TEST_F(GltfTest, TheCopyDrawsItsBaseFromAbove) {
    Initialize();
    const int size = 128;
    Screen::SetResolution(size, size);
    // The camera's clear colour in bytes, a magenta that makes bare background easy to tell from
    // the model.
    const Color32 background{255, 0, 255, 255};
    Camera* cam = drawtest::MakeCamera("Camera", Color(1, 0, 1, 1), {0, 10, 0});
    // A turn of 90 degrees about X makes the camera look straight down from a height of 10.
    cam->transform()->SetLocalEulerAngles({90, 0, 0});
    cam->SetOrthographic(true);
    // Half the height of the view, so 2 units fill 128 pixels, which gives the 64 pixels a unit,
    // and the origin falls on the middle of the picture.
    cam->SetOrthographicSize(1);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetLocalEulerAngles({90, 0, 0});
    sun->AddComponent<Light>();
    ASSERT_NE(InstantiateObject(mgr()->LoadAsset("Models/Tools/Lamp.glb")), nullptr);
    Frames(1);
    drawtest::Shot shot;
    ASSERT_TRUE(drawtest::Take(shot));
    // The base reaches 0.2 units, or 12.8 pixels, from the centre at 64, so 51.2 to 76.8. Probes
    // at 54 and 74 lie 10 pixels out and hit it; 100 and 20 are well outside.
    struct Probe {
        int x, y;
        bool base;
    } probes[] = {{74, 74, true}, {74, 54, true},    {54, 74, true},
                  {54, 54, true}, {100, 100, false}, {20, 64, false}};
    bool ok = true;
    for (const Probe& p : probes) {
        Color32 got = shot.At(p.x, p.y);
        // Right when exactly one holds: the pixel is close to the background, or the probe is
        // meant to hit the base. The base's actual colour is not checked, so lighting changes do
        // not matter here.
        bool right = drawtest::Near(got, background, 30) != p.base;
        EXPECT_TRUE(right) << "(" << p.x << ", " << p.y << "): " << int(got.r) << " " << int(got.g) << " "
                           << int(got.b) << (p.base ? " is the background" : " is not the background");
        ok = ok && right;
    }
    // The picture is written only after a failure, to show what was drawn.
    if (!ok) drawtest::WriteArtifact(shot, "gltf_base_from_above");
}

// Files that cannot be imported: one warning naming the file and the field each; the other
// assets are packed as usual.
class GltfBuildTest : public testsupport::EngineTest {};

TEST_F(GltfBuildTest, AFileThatCannotBeImportedIsOneWarningAndTheBuildGoesOn) {
    auto lamp = engine::files::ReadBytes(TestModel().string());
    ASSERT_TRUE(lamp && lamp->size() > 100);
    // A chain of 300 nodes, the last with an empty child list. Nodes 0 to 99 make the 100 levels
    // that are allowed, so the warning must name nodes[100], the first one too deep.
    std::string chain = R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "nodes": [)";
    for (int i = 0; i < 300; ++i)
        chain += (i ? ", " : "") + std::string(R"({"children": [)") + (i < 299 ? std::to_string(i + 1) : "") +
                 "]}";
    chain += "]}";
    // `field` is the place in the file that the warning must name. For the extensions it is index
    // 1, because the first in the list, the unlit one, is supported. Big.glb is the intact model,
    // which fails only because the loop lowers the image limit for it.
    struct Case {
        const char* what;
        const char* file;
        std::string content;
        const char* field;
    } cases[] = {
        {"a truncated .glb", "Cut.glb",
         std::string(lamp->begin(), lamp->begin() + std::ptrdiff_t(lamp->size() / 2)), "header.length"},
        {"a .glb cut inside its header", "Stub.glb", std::string(lamp->begin(), lamp->begin() + 8), "header"},
        {"a missing buffer", "NoBuffer.gltf", Triangle(R"("uri": "missing.bin")"), "buffers[0].uri"},
        {"a buffer outside the folder", "Escape.gltf", Triangle(R"("uri": "../../keys.json")"),
         "buffers[0].uri"},
        {"an accessor out of range", "Long.gltf", Triangle(kTriangleData, "", 40), "accessors[0]"},
        {"an accessor of zeros too long", "Zeros.gltf",
         [] {
             // Without a buffer view glTF defines an accessor as all zeros, so no buffer length
             // limits it. Four thousand million elements of 12 bytes would take 48 GB, so the
             // count has to be refused before memory is reserved.
             std::string t = Triangle(kTriangleData, "", 4000000000u);
             // 17 is the length of the piece removed, including the space after its comma.
             t.replace(t.find(R"("bufferView": 0, )"), 17, "");
             return t;
         }(),
         "accessors[0].count"},
        {"a required extension", "Draco.gltf",
         Triangle(kTriangleData,
                  R"("extensionsRequired": ["KHR_materials_unlit", "KHR_draco_mesh_compression"], )"),
         "extensionsRequired[1]"},
        {"no JSON", "Text.gltf", "not a model", "JSON"},
        {"JSON nested too deep", "Nested.gltf",
         R"({"asset": {"version": "2.0"}, "extras": )" + std::string(100000, '[') + std::string(100000, ']') +
             "}",
         "JSON"},
        {"a hierarchy too deep", "Deep.gltf", chain, "nodes[100]"},
        {"an image larger than the client takes (4 x 4 against 2)", "Big.glb",
         std::string(lamp->begin(), lamp->end()), "images[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const fs::path src = dir / "src";
        // The good and the bad model get a package each, so the checks below can tell which one
        // was dropped.
        testcontent::Write(src / "pack.json", R"({"packages": [{"path": "Models"}, {"path": "Bad"}]})");
        testcontent::Write(src / "Builtin/AssetBundles/res_version.bytes", "1.0.0");
        testcontent::Write(src / "Assets/AssetsPackage/Models/Good.gltf", Triangle(kTriangleData));
        const fs::path bad = src / "Assets/AssetsPackage/Bad" / c.file;
        testcontent::Write(bad, c.content);
        client::ContentBuildOptions o;
        o.source = src.string();
        o.out = (dir / "out").string();
        // The limit is a static that the whole program shares, so it is saved here and restored
        // right after the build, before any assertion can leave the test early.
        const int cap = Texture2D::maxImageSide;
        if (std::string(c.file) == "Big.glb") Texture2D::maxImageSide = 2;
        client::ContentBuildResult r = client::BuildContent(o);
        Texture2D::maxImageSide = cap;
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.warnings.size(), 1u);
        // The warning must begin with the full path and the field, as in ".../Bad/NoBuffer.gltf:
        // buffers[0].uri: ".
        EXPECT_EQ(r.warnings[0].rfind(bad.string() + ": " + c.field + ": ", 0), 0u) << r.warnings[0];
        EXPECT_EQ(r.warnings[0].find('\n'), std::string::npos) << r.warnings[0];
        // The package of the bad file alone is left out; the good model is packed.
        EXPECT_EQ(r.packages,
                  (std::vector<std::string>{"assetsmap_bytes.assetbundle", "models.assetbundle"}));
        AssetBundle* models =
            AssetBundle::LoadFromFile((dir / "out/builtin/AssetBundles/models.assetbundle").string());
        ASSERT_NE(models, nullptr);
        EXPECT_EQ(models->GetAssetType("Assets/AssetsPackage/Models/Good.gltf"), "Prefab");
        // Meshes are parts with names made from their index, and even this one without bones is
        // stored as a SkinnedMesh.
        EXPECT_EQ(models->GetAssetType("Assets/AssetsPackage/Models/Good.gltf.parts/Meshes/Mesh0.skinmesh"),
                  "SkinnedMesh");
        // The next case loads a package of the same name from another folder, so this one is
        // released first.
        models->Unload(true);
    }
}

}  // namespace
