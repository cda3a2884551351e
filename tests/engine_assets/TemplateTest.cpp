/*
 * Checks templates on their way from JSON to live objects, and the decoding of the textures and
 * meshes they use. A template is parsed once; each Instantiate then builds the tree, fills the
 * component fields, resolves references and assets, and lets Awake see the result. Assets are
 * found by path across the loaded packages, so the package that holds them has to be loaded before
 * the template is instantiated. The texture tests also cover the size limit, a static value shared
 * by the whole process, and decoding put off until the first read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/ComponentFields.h"
#include "engine/assets/PackageFormat.h"
#include "engine/assets/Prefab.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

enum class Mood { Calm, Angry };

// A component with members of many kinds for templates to fill: numbers, text, vectors, an enum,
// references, assets and a list. The two members ending in AtAwake are not registered; they record
// what Awake found already set.
class Gadget : public MonoBehaviour {
public:
    ~Gadget() override;
    int count = 0;
    float speed = 0;
    std::string label;
    Vector3 offset{0};
    Color tint;
    Mood mood = Mood::Calm;
    // This member, anchor and peer are all filled from a "ref" path, here counted from the root
    // that carries the component. The member's type decides what is taken from the object found:
    // the object itself, its Transform or its Gadget.
    GameObject* target = nullptr;
    Ref<Transform> anchor;
    Gadget* peer = nullptr;
    // Filled from the same PNG asset as sprite below; the type of the member decides what the
    // asset is turned into.
    Texture2D* tex = nullptr;
    Sprite* sprite = nullptr;
    std::vector<int> steps;
    // Starts at -1 so that an Awake that never ran can be told from one that saw a count of 0.
    int countAtAwake = -1;
    bool targetAtAwake = false;
    void SetLabelUpper(std::string s) {
        // The cast is needed because toupper is undefined for negative values, which a plain char
        // can have.
        for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        label = s;
    }

protected:
    void Awake() override {
        countAtAwake = count;
        targetAtAwake = target != nullptr;
    }
};
Gadget::~Gadget() = default;

// The strings are the keys used in the JSON. "shout" has no member behind it: Property calls the
// setter with the value, so "hi" arrives in label as "HI".
VORNIX_REGISTER_COMPONENT(Gadget, .Field("count", &Gadget::count)
                                      .Field("speed", &Gadget::speed)
                                      .Field("label", &Gadget::label)
                                      .Property("shout", &Gadget::SetLabelUpper)
                                      .Field("offset", &Gadget::offset)
                                      .Field("tint", &Gadget::tint)
                                      .Field("mood", &Gadget::mood)
                                      .Field("target", &Gadget::target)
                                      .Field("anchor", &Gadget::anchor)
                                      .Field("peer", &Gadget::peer)
                                      .Field("tex", &Gadget::tex)
                                      .Field("sprite", &Gadget::sprite)
                                      .Field("steps", &Gadget::steps));

// The comma expression runs the registration during static initialization and yields true only to
// have a value to store. Templates can give a Mood by name because of it. The cast to void in the
// first test keeps the constant from counting as unused.
const bool kMoodNames = (EnumNames::Register<Mood>({{"Calm", Mood::Calm}, {"Angry", Mood::Angry}}), true);

Bytes B(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

class TemplateTest : public testsupport::EngineTest {
protected:
    // The path passed here is the one that error lines start with.
    std::unique_ptr<Prefab> Parse(const std::string& json) {
        std::string err;
        auto p = Prefab::Parse(json, "Test/Thing.prefab", &err);
        EXPECT_TRUE(p) << err;
        return p;
    }
    // A loaded package with a 4x2 texture at "Tex/a.png".
    void LoadTexturePackage() {
        Texture2D t(4, 2);
        t.Fill({255, 0, 0, 255});
        package::PackageWriter w("tex.assetbundle");
        w.Add("Assets/AssetsPackage/Tex/a.png", "Texture2D", t.EncodeToPNG(), false);
        // The material names its texture by path, just as a template does, and finds it in the
        // same package.
        w.Add(
            "Assets/AssetsPackage/Tex/body.mat", "Material",
            B(R"({"shader": "Unlit", "colors": {"_Color": [0, 1, 0, 1]}, "textures": {"_MainTex": {"asset": "Tex/a.png"}}})"));
        // One face with four corners, which the mesh loader splits into two triangles.
        w.Add("Assets/AssetsPackage/Tex/quad.obj", "Mesh",
              B("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n"));
        // A failed ASSERT_ leaves only this helper, not the test that called it.
        ASSERT_NE(AssetBundle::LoadFromMemory(*w.Build()), nullptr);
    }
};

TEST_F(TemplateTest, BuildsTheTreeAndSetsFieldsBeforeAwake) {
    (void)kMoodNames;
    LoadTexturePackage();
    // The references point to children that come later in the JSON, so they can only be resolved
    // once the whole tree stands. B is inactive and still has to be found.
    auto p = Parse(R"({
      "name": "Root", "layer": 3, "tag": "Player",
      "transform": {"localPosition": [1, 2, 3], "localScale": [2, 2, 2]},
      "components": [{"type": "Gadget", "count": 7, "speed": 1.5, "shout": "hi", "offset": [1, 0, -1],
                      "tint": "#FF000080", "mood": "Angry", "target": {"ref": "A/B"}, "anchor": {"ref": "A"},
                      "peer": {"ref": ""}, "tex": {"asset": "Tex/a.png"}, "sprite": {"asset": "Tex/a.png"},
                      "steps": [3, 1, 2]}],
      "children": [
        {"name": "A", "children": [{"name": "B", "active": false}]},
        {"name": "C", "transform": {"localEulerAngles": [0, 90, 0]}}
      ]})");
    auto* parent = GameObject::Create("Parent");
    GameObject* go = p->Instantiate(parent->transform());
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name(), "Root(Clone)");
    EXPECT_EQ(go->transform()->parent(), parent->transform());
    EXPECT_EQ(go->layer(), 3);
    EXPECT_EQ(go->tag(), "Player");
    EXPECT_EQ(go->transform()->localPosition(), Vector3(1, 2, 3));
    auto* g = go->GetComponent<Gadget>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->countAtAwake, 7);
    EXPECT_TRUE(g->targetAtAwake);
    EXPECT_FLOAT_EQ(g->speed, 1.5f);
    EXPECT_EQ(g->label, "HI");
    EXPECT_EQ(g->offset, Vector3(1, 0, -1));
    // The last two digits of "#FF000080" are the alpha: hexadecimal 80 is 128.
    EXPECT_NEAR(g->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(g->mood, Mood::Angry);
    EXPECT_EQ(g->target, go->transform()->Find("A/B")->gameObject());
    EXPECT_FALSE(g->target->activeSelf());
    EXPECT_EQ(g->anchor.get(), go->transform()->Find("A"));
    // An empty path means the object that carries the component.
    EXPECT_EQ(g->peer, g);
    ASSERT_NE(g->tex, nullptr);
    EXPECT_EQ(g->tex->width(), 4);
    ASSERT_NE(g->sprite, nullptr);
    // The sprite made from the PNG shares the texture object that tex holds instead of decoding a
    // second one.
    EXPECT_EQ(g->sprite->texture(), g->tex);
    EXPECT_EQ(g->steps, (std::vector<int>{3, 1, 2}));
    EXPECT_NEAR(go->transform()->Find("C")->localEulerAngles().y, 90.0f, 1e-3);
    EXPECT_TRUE(log.errors().empty());
    // A second instance is independent.
    GameObject* second = p->Instantiate();
    EXPECT_NE(second, go);
    // References are resolved for each instance, so the copy points into its own tree and not into
    // the first one.
    EXPECT_EQ(second->GetComponent<Gadget>()->target, second->transform()->Find("A/B")->gameObject());
}

TEST_F(TemplateTest, UnknownTypesAndFieldsAreReportedWithThePathAndSkipped) {
    auto p = Parse(R"({"name": "R", "components": [
        {"type": "NoSuchThing", "x": 1},
        {"type": "Gadget", "count": "seven", "bogus": 2, "speed": 3}],
        "children": [{"name": "K", "transform": {"type": "Wobble"}}]})");
    GameObject* go = p->Instantiate();
    ASSERT_NE(go, nullptr);
    auto* g = go->GetComponent<Gadget>();
    ASSERT_NE(g, nullptr);
    // A value of the wrong type leaves the member at its default, and the fields after it are
    // still set.
    EXPECT_EQ(g->count, 0);
    EXPECT_FLOAT_EQ(g->speed, 3.0f);
    auto errors = log.errors();
    // One line each for the unknown component, the text given for count, the field "bogus" and the
    // transform type of K.
    ASSERT_EQ(errors.size(), 4u);
    for (auto& e : errors) EXPECT_EQ(e.rfind("Template Test/Thing.prefab: ", 0), 0u) << e;
    EXPECT_TRUE(log.Contains("unknown component type 'NoSuchThing'"));
    EXPECT_TRUE(log.Contains("unknown field 'bogus' of Gadget"));
    // The path in the message uses the template's own names, without the "(Clone)" of the
    // instance.
    EXPECT_TRUE(log.Contains("R/K: unknown transform type 'Wobble'"));
}

TEST_F(TemplateTest, PackagedTemplatesUseMeshesAndMaterialsFromOtherPackages) {
    // Has to come first: the models package holds only the paths of the mesh and the material, not
    // their data.
    LoadTexturePackage();
    package::PackageWriter w("models.assetbundle");
    w.Add("Assets/AssetsPackage/M/phone.prefab", "Prefab", B(R"({"name": "Phone", "components": [
        {"type": "MeshFilter", "sharedMesh": {"asset": "Tex/quad.obj"}},
        {"type": "MeshRenderer", "sharedMaterials": [{"asset": "Tex/body.mat"}]}],
        "children": [{"name": "Phone_back"}, {"name": "Phone_glassfilm", "active": false}]})"));
    AssetBundle* b = AssetBundle::LoadFromMemory(*w.Build());
    ASSERT_NE(b, nullptr);
    auto* prefab = b->LoadAsset<Prefab>("Assets/AssetsPackage/M/phone.prefab");
    ASSERT_NE(prefab, nullptr);
    // path() leaves out the Assets/AssetsPackage/ root, which is the form used in references.
    EXPECT_EQ(prefab->path(), "M/phone.prefab");
    GameObject* go = InstantiateObject(prefab);
    ASSERT_NE(go, nullptr);
    Mesh* mesh = go->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), 4);
    // Two triangles of three indices each, from the one face with four corners.
    EXPECT_EQ(mesh->GetTriangles(0).size(), 6u);
    Material* mat = go->GetComponent<MeshRenderer>()->sharedMaterial();
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->shader(), "Unlit");
    EXPECT_EQ(mat->color(), Color(0, 1, 0, 1));
    ASSERT_NE(mat->mainTexture(), nullptr);
    EXPECT_EQ(mat->mainTexture()->width(), 4);
    EXPECT_NE(go->transform()->Find("Phone_back"), nullptr);
    EXPECT_FALSE(go->transform()->Find("Phone_glassfilm")->gameObject()->activeSelf());
    // Per-object copies leave the shared asset alone.
    Material* own = go->GetComponent<MeshRenderer>()->material();
    // Changes the renderer's own copy, so the green of the shared material has to survive.
    own->SetColor(Color::red());
    EXPECT_EQ(mat->color(), Color(0, 1, 0, 1));
    EXPECT_TRUE(log.errors().empty());
}

TEST(TextureTest, PngRoundTripKeepsRowZeroAtTheBottom) {
    Texture2D t(3, 2);
    // The two pixels sit in opposite corners and differ in every channel, so swapped rows, columns
    // or channels would show. The alpha of 128 shows that half-transparent colours come back
    // unchanged.
    t.SetPixel32(0, 0, {10, 20, 30, 255});
    t.SetPixel32(2, 1, {200, 100, 50, 128});
    auto png = t.EncodeToPNG();
    ASSERT_FALSE(png.empty());
    std::string err;
    auto back = Texture2D::FromPNG(png, &err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->GetPixels32(), t.GetPixels32());
    EXPECT_FALSE(Texture2D::FromPNG(Bytes{1, 2, 3}, &err));
}

// A PNG that names its size but holds almost no pixel data: the signature, IHDR, a two-byte
// IDAT and IEND, each chunk with its CRC.
Bytes PngHeaderOnly(uint32_t w, uint32_t h) {
    // The CRC-32 that PNG uses, worked out bit by bit: it starts with all bits set and is inverted
    // at the end.
    auto crc = [](const Bytes& b, size_t from) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = from; i < b.size(); ++i) {
            c ^= b[i];
            // 0 minus the lowest bit is a mask of all ones or all zeros, so the polynomial is
            // applied only when a set bit is shifted out.
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    auto be = [](Bytes& b, uint32_t v) {
        // PNG numbers are stored highest byte first: 8193 becomes 00 00 20 01.
        for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
    };
    Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto chunk = [&](const char* type, Bytes data) {
        // The length counts the data alone, while the CRC covers the type and the data but not the
        // length.
        be(png, uint32_t(data.size()));
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        be(png, crc(body, 0));
    };
    Bytes ihdr;
    be(ihdr, w);
    be(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    chunk("IHDR", ihdr);
    // Only a zlib header with no stream behind it, so a decoder that trusted the IHDR size would
    // run out of data at once.
    chunk("IDAT", {0x78, 0x9C});
    chunk("IEND", {});
    return png;
}

TEST(TextureTest, ImageSizesAreCheckedBeforeThePixelsAreAllocated) {
    Texture2D small(300, 200);
    struct Case {
        Bytes png;
        int maxSide;
        const char* error;  // none: decoded
    };
    // The limit is inclusive: 8192 passes at 8192 and 8193 does not, just as the 300 wide image
    // passes at 300 and not at 299. A limit of 0 turns the check off, so the 16384 case then fails
    // for lack of data instead. One side over the limit is enough, as 8193 x 1 shows.
    const Case cases[] = {
        {PngHeaderOnly(16384, 16384), 8192, "16384 x 16384 pixels, more than 8192 a side (maxImageSide)"},
        {PngHeaderOnly(8193, 1), 8192, "8193 x 1 pixels, more than 8192 a side (maxImageSide)"},
        {PngHeaderOnly(8192, 8192), 8192, "the data is too short for 8192 x 8192 pixels"},
        {PngHeaderOnly(16384, 16384), 0, "the data is too short for 16384 x 16384 pixels"},
        {small.EncodeToPNG(), 299, "300 x 200 pixels, more than 299 a side (maxImageSide)"},
        {small.EncodeToPNG(), 300, nullptr},
    };
    for (const Case& c : cases) {
        Texture2D::maxImageSide = c.maxSide;
        // Starts at 2x2, a size no case uses, so a refused image can be seen to leave the texture
        // as it was.
        Texture2D t(2, 2);
        std::string err;
        bool ok = t.LoadImage(c.png, &err);
        EXPECT_EQ(ok, c.error == nullptr) << err;
        if (c.error) {
            EXPECT_EQ(err, c.error);
            EXPECT_EQ(t.width(), 2);  // unchanged
        } else {
            EXPECT_EQ(t.width(), 300);
        }
        // A texture decoded on demand is refused by its header alike.
        std::string lazyErr;
        auto lazy = Texture2D::FromPNGOnDemand(Bytes(c.png), &lazyErr);
        EXPECT_EQ(bool(lazy), c.error == nullptr) << lazyErr;
        if (c.error) {
            EXPECT_EQ(lazyErr, c.error);
        }
    }
    // The limit is static, so later tests in the same process would otherwise run with the 300 of
    // the last case.
    Texture2D::maxImageSide = 8192;
}

class OnDemandTextureTest : public testsupport::EngineTest {};

// The size comes from the header at once; the pixels are decoded at the first read and equal
// an eager decode; writes that replace every pixel skip the decode; data that fails then
// leaves a transparent texture of its size and one error line.
TEST_F(OnDemandTextureTest, PixelsAreDecodedAtTheirFirstRead) {
    Texture2D src(5, 3);
    // Red depends on x and green on y, so no two pixels are equal and one read from the wrong
    // place cannot pass.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            src.SetPixel32(x, y, {uint8_t(x * 50), uint8_t(y * 80), 7, uint8_t(255 - x)});
    const Bytes png = src.EncodeToPNG();
    using Read = std::function<void(Texture2D&)>;
    // Each entry is tried on a new texture, so each one has to start the decoding by itself.
    const Read reads[] = {
        [](Texture2D& t) { (void)t.GetPixels32(); },
        [](Texture2D& t) { (void)t.GetPixel32(1, 1); },
        [](Texture2D& t) { (void)t.GetPixelBilinear(0.5f, 0.5f); },
        [](Texture2D& t) { (void)t.EncodeToPNG(); },
        [](Texture2D& t) {
            // A write to one pixel counts as a read too: the others must keep their values, so
            // they have to be decoded first.
            t.SetPixel32(0, 0, {1, 2, 3, 4});
        },
        [](Texture2D& t) { (void)Texture2D(t).GetPixels32(); },  // a copy decodes its own
    };
    for (const Read& read : reads) {
        std::string err;
        auto t = Texture2D::FromPNGOnDemand(Bytes(png), &err);
        ASSERT_TRUE(t) << err;
        EXPECT_EQ(t->width(), 5);
        EXPECT_EQ(t->height(), 3);
        EXPECT_TRUE(t->pixelsPending());
        read(*t);
        // GetPixel32 decodes as well, so the check for pending pixels below holds even where the
        // read above only touched a copy.
        EXPECT_EQ(t->GetPixel32(4, 2), src.GetPixel32(4, 2));
        EXPECT_EQ(t->GetPixel32(2, 1), src.GetPixel32(2, 1));
        EXPECT_FALSE(t->pixelsPending());
    }
    auto filled = Texture2D::FromPNGOnDemand(Bytes(png));
    filled->Fill({9, 9, 9, 9});
    EXPECT_FALSE(filled->pixelsPending());
    EXPECT_EQ(filled->GetPixel32(3, 2), (Color32{9, 9, 9, 9}));
    auto set = Texture2D::FromPNGOnDemand(Bytes(png));
    // 15 colours are the full 5 x 3 pixels, so nothing of the PNG is needed any more.
    set->SetPixels32(std::vector<Color32>(15, Color32{1, 1, 1, 1}));
    EXPECT_EQ(set->GetPixel32(4, 2), (Color32{1, 1, 1, 1}));
    EXPECT_TRUE(log.errors().empty());

    Bytes broken = png;
    const char idat[] = "IDAT";
    auto at = std::search(broken.begin(), broken.end(), idat, idat + 4);
    ASSERT_NE(at, broken.end());
    // The last 12 bytes are the IEND chunk: length, type and CRC of 4 bytes each. The header
    // before IDAT stays whole too, so the texture is still accepted and the damage shows only when
    // the pixels are read.
    for (auto it = at + 4; it < broken.end() - 12; ++it) *it ^= 0x5A;  // the pixel data and its CRC
    auto bad = Texture2D::FromPNGOnDemand(std::move(broken));
    ASSERT_TRUE(bad);
    // Named before the first read, because the error line written then carries the name.
    bad->SetName("scratched");
    EXPECT_EQ(bad->GetPixels32().size(), 15u);
    EXPECT_EQ(bad->GetPixel32(2, 2), (Color32{0, 0, 0, 0}));
    // Two reads but one line: the failed decode is not tried again.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("Texture scratched: cannot decode its PNG"), std::string::npos)
        << log.errors()[0];
}

TEST(MeshTest, ObjFacesSubMeshesAndErrors) {
    std::string err;
    // Negative OBJ indices count back from the latest vertex: with four of them, -4, -2 and -1 are
    // the first, third and fourth. Each usemtl starts a new sub-mesh.
    auto m = Mesh::FromObj(
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nusemtl a\nf 1/1 2/1 3/1\nusemtl b\nf -4 -2 -1\n", &err);
    ASSERT_TRUE(m) << err;
    EXPECT_EQ(m->subMeshCount(), 2);
    // The second face uses two positions of the first again, but without a texture coordinate, so
    // its corners get vertices of their own.
    EXPECT_EQ(m->GetTriangles(1), (std::vector<int>{3, 4, 5}));
    // The text has no vn lines, so the loader has to supply a normal for each vertex.
    EXPECT_EQ(m->normals.size(), m->vertices.size());
    EXPECT_EQ(m->bounds().size(), Vector3(1, 1, 0));
    // The face asks for vertices 2 and 3 where only one exists, and the message names the line of
    // the face.
    EXPECT_FALSE(Mesh::FromObj("v 0 0 0\nf 1 2 3\n", &err));
    EXPECT_NE(err.find("line 2"), std::string::npos);
    Mesh combined;
    // The same mesh goes in twice, once for each sub-mesh, and only the first part is moved, by 10
    // in x. The false keeps the parts as separate sub-meshes.
    combined.CombineMeshes(
        {{m.get(), 0, glm::translate(Matrix4x4(1.0f), Vector3(10, 0, 0))}, {m.get(), 1, Matrix4x4(1.0f)}},
        false);
    EXPECT_EQ(combined.subMeshCount(), 2);
    // Each part brings along the whole vertex list of its source, not just the vertices its
    // sub-mesh uses.
    EXPECT_EQ(combined.vertexCount(), 2 * m->vertexCount());
    // The right edge at x = 1 moved by 10.
    EXPECT_FLOAT_EQ(combined.bounds().max().x, 11.0f);
}

}  // namespace
