/*
 * Checks skeletal animation from the JSON text to the finished mesh. Most tests share one small
 * three-bone skeleton: the text is parsed into shared data, from which a pose and an animation
 * state are built. A test sets or queues animations on numbered tracks, steps time forward, and
 * compares world positions, rotations and slot values with numbers worked out by hand. Other tests
 * feed in faulty documents and read the reported errors, or drive the scene component and inspect
 * its vertices and colours. The pose and the state point into the data, so the data must outlive
 * both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/render/MeshFilter.h"
#include "support/EngineFixture.h"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

// root -> arm (x 10) -> hand (x 5); "raise" turns the arm 0 -> 90 degrees over 1 s and
// lifts the root 0 -> 20; "lower" holds the arm at 0; "step" loops over 1 s with events.
const char* kArm = R"({
  "bones": [{"name": "hand", "parent": "arm", "x": 5},
            {"name": "root"},
            {"name": "arm", "parent": "root", "x": 10, "length": 5}],
  "atlas": {"regions": {"dot": [0, 0, 2, 2]}},
  "slots": [{"name": "hand", "bone": "hand", "attachment": "dot", "color": "#ff000080"}],
  "skins": {"default": {"hand": {"dot": {"width": 2, "height": 2}}}},
  "events": {"foot": {"int": 3, "string": "left"}},
  "animations": {
    "raise": {"bones": {"arm": {"rotate": [[0, 0], [1, 90]]}, "root": {"translate": [[0, 0, 0], [1, 0, 20]]}}},
    "lower": {"bones": {"arm": {"rotate": [[0, 0]]}}},
    "move": {"bones": {"root": {"translate": [[0, 0, 0], [1, 10, 0]]}, "arm": {"scale": [[0, 1, 1], [1, 3, 1, "stepped"], [2, 1, 1]]}}},
    "step": {"bones": {"arm": {"rotate": [[0, 0], [1, 0]]}},
             "slots": {"hand": {"color": [[0, "#ffffffff"], [1, [0, 0, 1, 1]]], "attachment": [[0, "dot"], [0.5, null]]}},
             "events": [[0, "foot"], [0.5, "foot", "right"]]}
  },
  "mix": [{"from": "raise", "to": "lower", "duration": 0.5}]
})";

// Every problem is passed to the callback as a field and a message, joined here as "field:
// message". Without an error list the messages are dropped. Text that is not valid JSON throws in
// parse before the loader sees it.
std::unique_ptr<SkeletonData> Load(const char* text, std::vector<std::string>* errors = nullptr) {
    return SkeletonData::FromJson(Json::parse(text), "arm", nullptr,
                                  [&](const std::string& f, const std::string& m) {
                                      if (errors) errors->push_back(f + ": " + m);
                                  });
}

void ExpectNear(Vector2 got, Vector2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

// The bone must exist: the index found is used without a check, so a misspelt name would read
// outside the array.
Vector2 World(const Skeleton& s, const char* bone) {
    const auto& b = s.bones[size_t(s.FindBone(bone))];
    return {b.worldX, b.worldY};
}

class SkeletonTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::vector<std::string> errors;
        data = Load(kArm, &errors);
        ASSERT_TRUE(data);
        // errors[0] is only evaluated when the check fails, and then the list has at least one
        // entry.
        EXPECT_TRUE(errors.empty()) << errors[0];
        skeleton = std::make_unique<Skeleton>(data.get());
        state = std::make_unique<SkeletonAnimationState>(data.get());
    }
    // Time moves first and the pose is written second, so the skeleton shows the moment just
    // reached.
    void Step(float dt) {
        state->Update(dt);
        state->Apply(*skeleton);
    }
    float Rotation(const char* bone) { return skeleton->bones[size_t(skeleton->FindBone(bone))].rotation; }
    // Members are destroyed in reverse order, so declaring data first keeps it alive until the
    // skeleton and the state that point to it are gone.
    std::unique_ptr<SkeletonData> data;
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<SkeletonAnimationState> state;
};

TEST_F(SkeletonTest, ParentsComeFirstAndTheSetupPoseChains) {
    // The JSON lists hand, root, arm, but loading sorts parents before children: root 0, arm 1,
    // hand 2. World positions can then be worked out in one pass. With no rotation the hand sits
    // at 10 + 5 = 15.
    EXPECT_EQ(data->bones[0].name, "root");
    EXPECT_EQ(data->bones[2].name, "hand");
    EXPECT_EQ(data->bones[2].parent, 1);
    ExpectNear(World(*skeleton, "hand"), {15, 0});
    EXPECT_FLOAT_EQ(data->FindAnimation("raise")->duration, 1);
}

TEST_F(SkeletonTest, TimelinesPoseTheBonesOverSteppedTime) {
    state->SetAnimation(0, "raise", false);
    Step(0.25f);
    Step(0.25f);  // t = 0.5: arm at 45 degrees, root lifted by 10
    // The hand is 5 from the arm. At 45 degrees that is 5 times the root of one half, about 3.54,
    // along both axes.
    const float h = 5 * std::sqrt(0.5f);
    ExpectNear(World(*skeleton, "arm"), {10, 10});
    ExpectNear(World(*skeleton, "hand"), {10 + h, 10 + h});
    Step(1);  // past the end: held at the last key
    // The arm now points straight up from (10, 20), which puts the hand at 20 + 5 = 25.
    ExpectNear(World(*skeleton, "hand"), {10, 25});

    // Translate adds to the setup position; a stepped scale key holds until the next key.
    state->SetAnimation(0, "move", false);
    Step(0.5f);
    // The root has moved 5 of its 10 and the arm's own offset of 10 is added. The arm's scale is
    // half way from 1 to 3.
    ExpectNear(World(*skeleton, "arm"), {15, 0});
    EXPECT_FLOAT_EQ(skeleton->bones[1].scaleX, 2);
    Step(1.0f);  // t = 1.5: the stepped key holds 3
    EXPECT_FLOAT_EQ(skeleton->bones[1].scaleX, 3);
    // The root is held at its last key, 10. The arm adds 10, and its scale of 3 stretches the
    // hand's offset from 5 to 15. A height of 0 also shows that the rotation left by "raise" is
    // gone, since "move" does not key it.
    ExpectNear(World(*skeleton, "hand"), {10 + 10 + 15, 0});
}

TEST_F(SkeletonTest, MixingBlendsOldAndNewAndReplacementIsImmediateWithoutAMix) {
    state->SetAnimation(0, "raise", false);
    Step(1);
    EXPECT_NEAR(Rotation("arm"), 90, 1e-3f);
    auto e = state->SetAnimation(0, "lower", true);
    ASSERT_TRUE(e);
    // The duration comes from the "mix" list in the document, which names raise to lower.
    EXPECT_FLOAT_EQ(e->mixDuration, 0.5f);
    Step(0.25f);  // half way: arm 45; the root, keyed only by "raise", half way back to setup
    EXPECT_NEAR(Rotation("arm"), 45, 1e-3f);
    ExpectNear(World(*skeleton, "arm"), {10, 10});
    Step(0.25f);
    EXPECT_NEAR(Rotation("arm"), 0, 1e-3f);
    ExpectNear(World(*skeleton, "arm"), {10, 0});
    // Once the 0.5 s mix is over, the entry lets go of the animation it came from.
    EXPECT_FALSE(state->GetCurrent(0)->mixingFrom);

    // No mix listed for lower -> raise: the new animation poses at once.
    state->SetAnimation(0, "raise", false);
    Step(0.5f);
    // Half of "raise" is 45 degrees at full strength; a blend with "lower" would have given a
    // smaller angle.
    EXPECT_NEAR(Rotation("arm"), 45, 1e-3f);
}

TEST_F(SkeletonTest, TracksLayerAndQueuedEntriesStartAfterTheirDelay) {
    state->SetAnimation(0, "raise", false);
    state->SetAnimation(1, "lower", true);  // track 1 keys the arm over track 0
    Step(0.5f);
    EXPECT_NEAR(Rotation("arm"), 0, 1e-3f);
    // "lower" has no root timeline, so track 1 leaves the root where track 0 lifted it.
    ExpectNear(World(*skeleton, "root"), {0, 10});
    state->ClearTrack(1);
    // A step of zero moves no time but writes the pose again, now without track 1, so the arm
    // returns to the 45 degrees of "raise".
    Step(0);
    EXPECT_NEAR(Rotation("arm"), 45, 1e-3f);

    std::vector<std::string> started;
    // The callback is set after the earlier animations began, so only the two started below are
    // recorded.
    state->onStart = [&](SkeletonTrackEntry& e) { started.push_back(e.animationName()); };
    state->SetAnimation(0, "raise", false);
    state->AddAnimation(0, "move", false, 0);  // after the first pass of "raise" (1 s)
    Step(0.75f);
    EXPECT_EQ(state->GetCurrent(0)->animationName(), "raise");
    Step(0.5f);  // 1.25 s: "move" has played 0.25 s
    EXPECT_EQ(state->GetCurrent(0)->animationName(), "move");
    // The time past the switch is not lost: 0.75 + 0.5 = 1.25 s, less the 1 s of "raise", leaves
    // 0.25 s. The root is then at a quarter of 10, which is 2.5.
    EXPECT_NEAR(state->GetCurrent(0)->trackTime, 0.25f, 1e-4f);
    ExpectNear(World(*skeleton, "root"), {2.5f, 0});
    EXPECT_EQ(started, (std::vector<std::string>{"raise", "move"}));

    // On an empty track a queued entry waits for its delay.
    state->AddAnimation(2, "lower", false, 0.5f);
    Step(0.25f);
    EXPECT_FALSE(state->GetCurrent(2));
    Step(0.5f);
    ASSERT_TRUE(state->GetCurrent(2));
    // 0.25 s was still short of the 0.5 s delay. At 0.75 s the entry has started and already
    // played the 0.25 s left over.
    EXPECT_NEAR(state->GetCurrent(2)->trackTime, 0.25f, 1e-4f);
}

TEST_F(SkeletonTest, TimeScaleEventsCompletionsAndSlotTimelines) {
    std::vector<std::string> events;
    int completes = 0;
    state->onEvent = [&](SkeletonTrackEntry&, const SkeletonEvent& e) {
        // The key at 0 uses the event's defaults, "left" and 3. The key at 0.5 replaces the string
        // with "right" and keeps the default integer.
        events.push_back(e.data->name + ":" + e.stringValue + ":" + std::to_string(e.intValue));
    };
    state->onComplete = [&](SkeletonTrackEntry&) { ++completes; };
    state->SetAnimation(0, "step", true);
    // Eight steps end at exactly 2 s. Keys at 0 and 0.5 fire in both passes, and the key at 0
    // fires again as the third pass opens, which makes five events but two completions.
    for (int i = 0; i < 8; ++i) Step(0.25f);  // two passes
    EXPECT_EQ(events, (std::vector<std::string>{"foot:left:3", "foot:right:3", "foot:left:3", "foot:right:3",
                                                "foot:left:3"}));
    EXPECT_EQ(completes, 2);

    // Slot colour and attachment: at 0.25 the colour is a quarter of the way to blue.
    state->SetAnimation(0, "step", true);
    state->timeScale = 0.5f;
    // At half speed 0.5 s counts as 0.25 s. From white to blue, red falls to 0.75 while blue stays
    // at 1.
    Step(0.5f);
    const SkeletonSlot& slot = skeleton->slots[0];
    EXPECT_NEAR(slot.color.r, 0.75f, 1e-4f);
    EXPECT_NEAR(slot.color.b, 1.0f, 1e-4f);
    EXPECT_GE(slot.attachment, 0);
    Step(1.0f);  // 0.75: hidden
    // The null attachment key at 0.5 has been passed; -1 stands for no attachment.
    EXPECT_EQ(skeleton->slots[0].attachment, -1);
}

TEST_F(SkeletonTest, UnknownAnimationWarnsOnceAndChangesNothing) {
    auto e = state->SetAnimation(0, "raise", false);
    EXPECT_FALSE(state->SetAnimation(0, "fly", true));
    EXPECT_FALSE(state->AddAnimation(0, "fly", true, 0));
    // Refused calls return null and leave the running entry in place, the very same object as
    // before.
    EXPECT_EQ(state->GetCurrent(0), e);
    // One line is logged per refused call, so the two calls give two.
    EXPECT_EQ(log.Count("Skeleton 'arm': no animation named 'fly'"), 2);
}

TEST(SkeletonDataTest, BadDocumentsAreReportedAndRefused) {
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b", "parent": "a"}]})",
         "bones: the bones 'a', 'b' form a cycle"},
        {R"({"bones": [{"name": "a", "parent": "a"}]})", "form a cycle"},
        {R"({"bones": [{"name": "a", "parent": "x"}]})", "unknown parent 'x'"},
        {R"({"bones": []})", "bones: must be a non-empty array"},
        {R"([1])", "a skeleton must be a JSON object"},
    };
    for (auto& c : cases) {
        std::vector<std::string> errors;
        EXPECT_FALSE(Load(c.json, &errors)) << c.json;
        // This has to be an ASSERT, because the next line reads errors[0].
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
    // A broken part is skipped; the rest loads.
    std::vector<std::string> errors;
    // Two faults are planted: a slot on an unknown bone and rotate keys whose times run backwards.
    // The slot is dropped, but animation "a" is kept without failing the load, and the empty "b"
    // counts too.
    auto d = Load(R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "nope"}],
                      "animations": {"a": {"bones": {"r": {"rotate": [[1, 0], [0, 1]]}}}, "b": {}}})",
                  &errors);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->slots.size(), 0u);
    EXPECT_EQ(d->animations.size(), 2u);
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(SkeletonTest, TheWorldVariantWritesThePoseIntoItsMesh) {
    GameObject* go = GameObject::Create("Npc");
    auto* sa = go->AddComponent<SkeletonAnimation>();
    // The name and loop flag are set before the data asset is given, and nothing later in the test
    // starts the animation.
    sa->animationName = "raise";
    sa->loop = false;
    sa->SetSkeletonDataAsset(data.get());
    ASSERT_TRUE(sa->valid());
    sa->Step(0.5f);
    // The tint is set before UpdateMesh, which is the call that writes it into the vertex colours.
    sa->skeleton()->color = Color(1, 1, 1, 0.5f);
    sa->UpdateMesh();
    Mesh* m = go->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_EQ(m, sa->mesh());
    ASSERT_EQ(m->vertexCount(), 4);
    const float h = 5 * std::sqrt(0.5f);
    // Vertices 0 and 2 are opposite corners of the quad, so their middle is the hand's position.
    // Skeleton units are scaled by 0.01 in the mesh: about 13.54 becomes 0.1354.
    Vector3 centre = (m->vertices[0] + m->vertices[2]) * 0.5f;
    EXPECT_NEAR(centre.x, (10 + h) * 0.01f, 1e-5f);
    EXPECT_NEAR(centre.y, (10 + h) * 0.01f, 1e-5f);
    EXPECT_NEAR(m->colors[0].r, 1, 1e-2f);
    EXPECT_NEAR(m->colors[0].a, 0.25f, 1e-2f);  // slot alpha 0.5 times the tint's 0.5
    // One attachment makes one quad: four vertices and two triangles of three indices.
    EXPECT_EQ(m->GetTriangles(0).size(), 6u);
}

}  // namespace
