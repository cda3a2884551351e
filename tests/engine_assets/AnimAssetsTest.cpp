/*
 * Packs small text assets into an in-memory package, loads them through AssetBundle and checks
 * both what comes out and what was logged. The packages mix good files with bad ones: the good
 * parts have to stay usable, while a bad file or field leaves one error line that names it.
 * Dependencies are pulled in along the way, a template reaching its controller and the controller
 * its clips, so one load can log lines for several assets. The log runs on through a whole test,
 * so its counts cover every step up to that point.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonData.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/PackageFormat.h"
#include "engine/assets/Prefab.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Copies by length, not up to a terminator, so the PNG that passes through as a std::string keeps
// its zero bytes.
std::vector<uint8_t> B(const std::string& s) {
    return {s.begin(), s.end()};
}

// Both helpers take the short path below Assets/AssetsPackage/ and put that root in front
// themselves. Error lines and "asset" references in the JSON use the same short form.
class AnimAssetsTest : public testsupport::EngineTest {
protected:
    // Packs the files (asset path below the assets root -> text) with the packer's writer,
    // typed by extension as the packer types them, and loads the package.
    AssetBundle* Load(const std::vector<std::pair<std::string, std::string>>& files) {
        package::PackageWriter w("anim.assetbundle");
        for (auto& [path, text] : files)
            w.Add("Assets/AssetsPackage/" + path, package::AssetTypeForPath(path), B(text));
        auto bytes = w.Build();
        // An ASSERT_ macro cannot be used here: it returns without a value, and this function has
        // to return a pointer.
        EXPECT_TRUE(bytes);
        return AssetBundle::LoadFromMemory(*bytes, "anim.assetbundle");
    }
    // Gives null when the asset fails to decode, which the tests use to check refused files.
    template <class T>
    T* Asset(AssetBundle* b, const std::string& path) {
        return b->LoadAsset<T>("Assets/AssetsPackage/" + path);
    }
};

// One good curve, two bad ones and two events. The keys of curves[1] are out of order and give
// time 1 twice; sorting and dropping a duplicate still leaves a usable curve. The only key of
// curves[2] has text for a value, so nothing of that curve remains. The event at time -1 is
// dropped.
const char* kClip = R"({"wrapMode": "Loop", "length": 1, "curves": [
    {"path": "Arm", "property": "localPosition.x", "interpolation": "linear", "keys": [[0, 0], [1, 10]]},
    {"property": "localScale.y", "keys": [[1, 2], [0, 1], [1, 3]]},
    {"property": "localScale.z", "keys": [[0, "big"]]}],
  "events": [{"time": 0.5, "functionName": "Hit", "stringParameter": "half"}, {"time": -1, "functionName": "Bad"}]})";

// Holds an unknown parameter type, a state whose clip is missing and a transition to a state that
// does not exist. Both transitions wait for the trigger "go", but only the one from "Any" to
// "inline" survives loading. The clip of "inline" holds y at 1 from start to end, so its result
// does not depend on the time played.
const char* kController =
    R"({"parameters": [{"name": "go", "type": "Trigger"}, {"name": "odd", "type": "Vector"}],
  "layers": [{"name": "Base Layer", "defaultState": "move",
    "states": [{"name": "move", "clip": {"asset": "T/move.anim"}}, {"name": "lost", "clip": {"asset": "T/missing.anim"}},
               {"name": "inline", "clip": {"length": 2, "curves": [{"property": "localPosition.y", "keys": [[0, 1], [2, 1]]}]}}],
    "transitions": [{"from": "move", "to": "nowhere", "conditions": [{"parameter": "go", "mode": "If"}]},
                    {"from": "Any", "to": "inline", "conditions": [{"parameter": "go", "mode": "If"}]}]}]})";

// Two fields are bad in different ways: the text "long" is no number, while 9000000 is a number
// above the limit and is capped rather than refused.
const char* kParticles =
    R"({"main": {"duration": 3, "startLifetime": "long", "maxParticles": 9000000, "playOnAwake": true},
  "emission": {"rateOverTime": 50}, "randomSeed": 9})";

TEST_F(AnimAssetsTest, AssetsLoadWithOneErrorLinePerBadFieldAndTemplatesUseThem) {
    // The curve path "Arm" in move.anim is looked up below the object that plays the clip. The
    // root has such a child, so the Animator moves it; "Legacy" has none, which gives the message
    // checked at the end.
    AssetBundle* b = Load({
        {"T/move.anim", kClip},
        {"T/broken.anim", "{\"curves\": ["},
        {"T/hand.controller", kController},
        {"T/fx.particles", kParticles},
        {"T/Thing.prefab", R"({"name": "Thing",
           "components": [{"type": "Animator", "runtimeAnimatorController": {"asset": "T/hand.controller"}},
                          {"type": "ParticleSystem", "settings": {"asset": "T/fx.particles"}, "main": {"maxParticles": 20}},
                          {"type": "Light", "lightType": "Spot", "spotAngle": 40}],
           "children": [{"name": "Arm"}, {"name": "Legacy", "components": [
               {"type": "Animation", "clip": {"asset": "T/move.anim"}, "wrapMode": "PingPong"}]}]})"},
    });
    ASSERT_NE(b, nullptr);
    const std::string at = " (anim.assetbundle): ";
    // One expected error line: the asset's short path and the text that follows the package name.
    struct Line {
        const char* asset;
        const char* text;
    } lines[] = {
        {"T/move.anim",
         "curves[1].keys: key times must be strictly ascending (keys sorted, duplicates dropped)"},
        {"T/move.anim",
         "curves[2].keys[0]: must be [time, value], [time, value, inTangent, outTangent] or {\"time\", "
         "\"value\", ...}"},
        {"T/move.anim", "events[1]: needs \"time\" (seconds, at least 0) and \"functionName\""},
        {"T/hand.controller", "parameters[1]: needs \"name\" and \"type\" (Float, Int, Bool or Trigger)"},
        {"T/hand.controller", "layers[0].states[1].clip: the clip 'T/missing.anim' is not loaded"},
        {"T/hand.controller", "layers[0].transitions[0]: names a state that does not exist ('nowhere')"},
        {"T/fx.particles", "main.startLifetime: must be a number of at least 0"},
        {"T/fx.particles", "main.maxParticles: 9000000 is above the limit of 100000 (capped)"},
    };
    auto* prefab = Asset<Prefab>(b, "T/Thing.prefab");
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(Asset<AnimationClip>(b, "T/broken.anim"), nullptr);
    // Only the start of the line is compared, since the rest is the JSON parser's own message.
    EXPECT_TRUE(log.Contains("Asset T/broken.anim (anim.assetbundle): invalid clip JSON ("));
    // Instantiated before the lines are counted, so that whatever is logged while the components
    // fetch their assets is included.
    GameObject* go = prefab->Instantiate();
    // A count of exactly 1 also shows that move.anim, which both the controller and "Legacy" use,
    // is reported once and not once for each user.
    for (auto& l : lines) EXPECT_EQ(log.Count("Asset " + std::string(l.asset) + at + l.text), 1) << l.text;

    // The good parts loaded.
    auto* clip = Asset<AnimationClip>(b, "T/move.anim");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "move");
    // The curve with the repeated key stays, less one key; only the one with the text value is
    // gone.
    EXPECT_EQ(clip->curves().size(), 2u);
    EXPECT_EQ(clip->events().size(), 1u);
    auto* ctl = Asset<AnimatorController>(b, "T/hand.controller");
    ASSERT_NE(ctl, nullptr);
    ASSERT_EQ(ctl->layers.size(), 1u);
    // "lost" stays a state although its clip is missing, so the indices of the states after it do
    // not shift.
    EXPECT_EQ(ctl->layers[0].states.size(), 3u);
    EXPECT_EQ(ctl->layers[0].transitions.size(), 1u);
    EXPECT_EQ(ctl->animationClips().size(), 2u);  // "lost" has no clip

    // The template's components use them.
    auto* animator = go->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // 15 frames of 0.02 s make 0.3 s, and the linear curve from 0 to 10 over one second then
    // stands at 3.
    Frames(15, 0.02f);
    EXPECT_NEAR(go->transform()->Find("Arm")->localPosition().x, 3.0f, 1e-3f);
    animator->SetTrigger("go");
    // One frame is enough for the trigger to be taken and the state changed.
    Frames(1, 0.02f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("inline"));
    EXPECT_EQ(go->transform()->localPosition().y, 1.0f);
    animator->Play("lost");  // a state without its clip plays nothing, and nothing breaks
    Frames(2);
    auto* ps = go->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->main.duration, 3);
    EXPECT_EQ(ps->main.maxParticles, 20);  // the inline field overrides the asset
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(go->GetComponent<Light>()->type, LightType::Spot);
    auto* legacy = go->transform()->Find("Legacy")->gameObject()->GetComponent<Animation>();
    ASSERT_NE(legacy, nullptr);
    EXPECT_TRUE(legacy->IsPlaying("move"));
    // The component's own wrapMode counts here, not the "Loop" written in the clip.
    EXPECT_EQ(legacy->wrapMode, WrapMode::PingPong);
    EXPECT_TRUE(log.Contains("Animation of 'Legacy(Clone)'") ||
                log.Contains("Animation of 'Legacy'"));  // its "Arm" is not below it
}

}  // namespace

namespace {

// Skeletons and skinned meshes: a bad file is one error line naming it, the rest loads.
TEST_F(AnimAssetsTest, SkeletonsAndSkinnedMeshesReportBadFilesAndLoadTheRest) {
    // Made with the engine's own encoder and held as a string so that it fits the table of files.
    // Its 4x4 size matches the region in ok.skeleton.
    const std::string png = [] {
        Texture2D t(4, 4);
        t.Fill({255, 255, 255, 255});
        auto bytes = t.EncodeToPNG();
        return std::string(bytes.begin(), bytes.end());
    }();
    // In arm.skinmesh the weights of vertex 1 sum to 0.8 and the single weight of vertex 2 is 2,
    // which is repaired with a message. In bad.skinmesh index 7 points past the only vertex, which
    // refuses the whole mesh.
    AssetBundle* b = Load({
        {"C/page.png", png},
        {"C/ok.skeleton", R"({"atlas": {"texture": {"asset": "C/page.png"}, "regions": {"r": [0, 0, 4, 4]}},
            "bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "r"}],
            "skins": {"default": {"s": {"r": {}}}}, "animations": {"idle": {}}})"},
        {"C/cycle.skeleton", R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b", "parent": "a"}]})"},
        {"C/broken.skeleton", "{\"bones\": ["},
        {"C/arm.skinmesh", R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "submeshes": [[0, 1, 2]],
            "bindposes": [[0, 0, 0], [1, 0, 0]], "weights": [[0, 1], [0, 0.5, 1, 0.3], [1, 2]]})"},
        {"C/bad.skinmesh", R"({"vertices": [[0, 0, 0]], "submeshes": [[0, 0, 7]]})"},
    });
    ASSERT_NE(b, nullptr);
    const std::string at = " (anim.assetbundle): ";
    auto* ok = Asset<SkeletonData>(b, "C/ok.skeleton");
    ASSERT_TRUE(ok);
    // Compares pointers: the page reached through the skeleton is the same object as the one
    // loaded directly.
    EXPECT_EQ(ok->texture.get(), Asset<Texture2D>(b, "C/page.png"));
    EXPECT_EQ(ok->attachments.size(), 1u);
    EXPECT_FALSE(Asset<SkeletonData>(b, "C/cycle.skeleton"));
    EXPECT_FALSE(Asset<SkeletonData>(b, "C/broken.skeleton"));
    auto* arm = Asset<Mesh>(b, "C/arm.skinmesh");
    ASSERT_TRUE(arm);
    ASSERT_EQ(arm->boneWeights.size(), 3u);
    EXPECT_NEAR(arm->boneWeights[1].weight[0], 0.625f, 1e-5f);  // 0.5 of 0.8, the larger first
    EXPECT_EQ(arm->boneWeights[1].boneIndex[0], 0);
    EXPECT_NEAR(arm->boneWeights[2].weight[0], 1, 1e-5f);
    // The file gives bone 1 at (1, 0, 0) and the mesh keeps the inverse, so the fourth column, the
    // translation, has x = -1.
    EXPECT_EQ(arm->bindposes[1][3], Vector4(-1, 0, 0, 1));
    EXPECT_FALSE(Asset<Mesh>(b, "C/bad.skinmesh"));
    EXPECT_EQ(log.Count("Asset C/cycle.skeleton" + at + "bones: the bones 'a', 'b' form a cycle"), 1);
    // Vertices 1 and 2 share one line, which carries the index of the first and the number of
    // both.
    EXPECT_EQ(log.Count("Asset C/arm.skinmesh" + at +
                        "weights[1]: the weights of 2 vertices do not sum to 1 (or are more than four); they "
                        "were scaled to 1"),
              1);
    int lines = 0;
    for (auto& e : log.errors()) lines += e.find("C/broken.skeleton") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(log.Count("Asset C/bad.skinmesh" + at + "sub-mesh 0: vertex index out of range"), 1);
    // The cycle, the broken JSON, the scaled weights and the bad index make four, so the good
    // skeleton and its page logged nothing.
    EXPECT_EQ(log.errors().size(), 4u);
}

TEST_F(AnimAssetsTest, JsonDecodersRefuseTextThatIsNoJsonWithOneLineEach) {
    struct Case {
        const char* path;
        const char* what;
    };
    const Case cases[] = {
        {"J/body.mat", "material"}, {"J/dot.sprite", "sprite"}, {"J/arm.skinmesh", "skinned mesh"}};
    std::vector<std::pair<std::string, std::string>> files;
    // The object and the array are never closed, so each decoder fails in the JSON parser, before
    // it looks at its own fields.
    for (const Case& c : cases) files.emplace_back(c.path, "{\"vertices\": [");
    AssetBundle* b = Load(files);
    ASSERT_NE(b, nullptr);
    for (const Case& c : cases) {
        // The untyped load lets one loop cover three kinds of asset; the type stored from the
        // extension picks the decoder.
        EXPECT_EQ(b->LoadAsset("Assets/AssetsPackage/" + std::string(c.path)), nullptr) << c.path;
        const std::string head =
            "Asset " + std::string(c.path) + " (anim.assetbundle): invalid " + c.what + " JSON (";
        int lines = 0;
        // rfind with position 0 can only match at the start, so this tests for a prefix.
        for (auto& e : log.errors()) lines += e.rfind(head, 0) == 0;
        EXPECT_EQ(lines, 1) << c.path;
    }
    EXPECT_EQ(log.errors().size(), 3u);
}

}  // namespace
