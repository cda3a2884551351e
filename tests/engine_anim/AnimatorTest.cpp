/*
 * Drives Animator and the older Animation component with frames of fixed length and compares the
 * resulting pose, state information, events and log lines with values worked out by hand. The
 * shared fixture builds a controller with three states whose clips move local x through separate
 * ranges, so x shows which state, or which blend of two, is being applied. Tests then alter that
 * controller's clips, layers or events before running frames. Time adds up from step to step
 * within a test, so changing one frame count shifts all the expectations after it.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A clip moving `path`'s local x linearly from `from` to `to` over `length` seconds.
std::unique_ptr<AnimationClip> MoveX(const char* name, float from, float to, float length, WrapMode mode,
                                     const char* path = "") {
    auto c = std::make_unique<AnimationClip>(name);
    c->wrapMode = mode;
    // The four numbers are two keys, value from at time 0 and value to at time length, so the clip
    // is exactly length seconds long.
    c->SetCurve(path, "", "localPosition.x", AnimationCurve::Linear(0, from, length, to));
    return c;
}

// Builds the controller anew for each test, so a test may change its states and clips freely.
class AnimatorTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ctl = std::make_unique<AnimatorController>("Test");
        ctl->parameters.push_back({"back", AnimatorControllerParameterType::Trigger});
        ctl->parameters.push_back({"speed", AnimatorControllerParameterType::Float, 1.0f});
        AnimatorControllerLayer layer;
        layer.name = "Base Layer";
        // Adds a state under both of its names: the short hash is made from "open", the full one
        // from "Base Layer.open". Lookups accept either form.
        auto state = [&](const char* n, AnimationClip* clip) {
            AnimatorState s;
            s.name = n;
            s.nameHash = AnimatorStringToHash(n);
            s.fullPathHash = AnimatorStringToHash(std::string("Base Layer.") + n);
            s.clip = clip;
            layer.states.push_back(s);
        };
        // The order fixes the indices: open is 0, wave 1 and shut 2. The transitions below and the
        // tests that replace states[2].clip depend on it. The first state is also the one the
        // animator starts in.
        state("open", ctl->AdoptClip(MoveX("open", 0, 1, 0.5f, WrapMode::ClampForever)));
        state("wave", ctl->AdoptClip(MoveX("wave", 2, 3, 1, WrapMode::Loop)));
        state("shut", ctl->AdoptClip(MoveX("shut", 10, 20, 1, WrapMode::ClampForever)));
        // The value of this parameter scales how fast wave runs. It starts at 1, so wave plays at
        // normal speed until a test changes it.
        layer.states[1].speedParameter = "speed";
        AnimatorStateTransition toWave;  // open -> wave at its end
        toWave.from = 0;
        toWave.to = 1;
        toWave.hasExitTime = true;
        // Exit time counts in clip lengths, so 1 means the end of open at 0.5 s. With no duration
        // set, the change happens without a fade.
        toWave.exitTime = 1;
        AnimatorStateTransition back;  // any -> open on the trigger, fading over 0.2 s
        // -1 stands for any state, so the trigger can start this transition from wherever the
        // animator is.
        back.from = -1;
        back.to = 0;
        back.duration = 0.2f;
        back.conditions.push_back({AnimatorConditionMode::If, "back", 0});
        layer.transitions = {toWave, back};
        // The layer is copied into the controller here, so it has to be complete by now. Later
        // changes must go through ctl->layers.
        ctl->layers.push_back(layer);
        go = GameObject::Create("Hand");
        animator = go->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(ctl.get());
    }
    float x() const { return go->transform()->localPosition().x; }
    // Asks for each known name in turn and gives "?" if none matches. During a transition this is
    // still the state being left.
    std::string current() const {
        for (const char* n : {"open", "wave", "shut"})
            if (animator->GetCurrentAnimatorStateInfo(0).IsName(n)) return n;
        return "?";
    }

    std::unique_ptr<AnimatorController> ctl;
    GameObject* go = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, PlaysTransitionsAndCrossFadesThroughStatesWithSteppedTime) {
    // Normalized time counts clip lengths and keeps growing in a loop. Open lasts 0.5 s, so three
    // frames give 0.6 and two more reach its end and switch to wave at 0. At speed 2, two frames
    // add 0.4 to wave: 1.1 becomes 1.5, and x is 2 plus the fraction, 2.5.
    struct Step {
        const char* action;  // "" none, "play:<state>", "fade:<state>", "trigger", "speed:<k>"
        int frames;          // of 0.1 s
        const char* state;
        float normalizedTime, x;
        bool inTransition;
    } steps[] = {
        {"", 3, "open", 0.6f, 0.6f, false},  // the default state, 0.3 s into 0.5 s
        {"", 2, "wave", 0.0f, 2.0f, false},  // reached its end: on to wave
        {"", 5, "wave", 0.5f, 2.5f, false},
        {"", 6, "wave", 1.1f, 2.1f, false},         // looping: 1.1 passes
        {"speed:2", 2, "wave", 1.5f, 2.5f, false},  // the speed parameter doubles the state's speed
        {"trigger", 1, "wave", 1.7f, 2.7f, true},   // the trigger starts a 0.2 s fade to open
        {"", 2, "open", 0.4f, 0.4f, false},         // the fade is over; open has run 0.2 s
        {"play:shut", 1, "shut", 0.1f, 11.0f, false},
        {"play:shut", 1, "shut", 0.2f, 12.0f, false},  // playing the playing state goes on
        {"fade:open", 1, "shut", 0.3f, 12.0f, true},   // half-way between shut (13) and open (0.2 -> 0.4)
    };
    Frames(0);
    for (auto& s : steps) {
        // The text before the colon picks the call and the rest is its argument, hence the offsets
        // 5 for "play:" and "fade:" and 6 for "speed:".
        std::string a = s.action;
        if (a.rfind("play:", 0) == 0)
            animator->Play(a.substr(5));
        else if (a.rfind("fade:", 0) == 0)
            animator->CrossFadeInFixedTime(a.substr(5), 0.2f);
        else if (a == "trigger")
            animator->SetTrigger("back");
        else if (a.rfind("speed:", 0) == 0)
            animator->SetFloat("speed", std::stof(a.substr(6)));
        Frames(s.frames, 0.1f);
        AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        EXPECT_EQ(current(), s.state) << a;
        EXPECT_NEAR(info.normalizedTime, s.normalizedTime, 1e-4f) << a << " in " << s.state;
        EXPECT_EQ(animator->IsInTransition(0), s.inTransition) << a;
        // The fade step has its own expectation. After 0.1 s of a 0.2 s fade both sides weigh one
        // half: shut stands at 13 and open at 0.2, which gives 6.6.
        const float want = a == "fade:open" ? 0.5f * 13.0f + 0.5f * 0.2f : s.x;
        EXPECT_NEAR(x(), want, 1e-3f) << a << " in " << s.state;
    }
    // The test ends in the middle of the fade, so shut is still the current state and open is the
    // next one.
    AnimatorStateInfo shut = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(shut.length, 1.0f);
    EXPECT_FALSE(shut.loop);
    EXPECT_EQ(shut.shortNameHash, Animator::StringToHash("shut"));
    EXPECT_TRUE(shut.IsName("Base Layer.shut"));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("open"));
}

// Adds a second layer that holds x at 10 and y at 4, so each result shows directly how much weight
// that layer had.
TEST_F(AnimatorTest, LayersBlendByWeightAgainstTheValuesTheyFound) {
    auto top = std::make_unique<AnimationClip>("lift");
    top->wrapMode = WrapMode::Loop;
    top->SetCurve("", "", "localPosition.x", AnimationCurve::Constant(0, 1, 10));
    top->SetCurve("", "", "localPosition.y", AnimationCurve::Constant(0, 1, 4));
    AnimatorControllerLayer layer;
    layer.name = "Top";
    layer.defaultWeight = 0.5f;
    AnimatorState lift;
    lift.name = "lift";
    lift.clip = ctl->AdoptClip(std::move(top));
    layer.states.push_back(lift);
    ctl->layers.push_back(layer);
    // Only the upper layer animates y. The value 1 found here therefore acts as the lower side of
    // the blend, and it has to be set before the controller is assigned again.
    go->transform()->SetLocalPosition(Vector3(0, 1, 0));
    // Assigning the controller again makes the animator take up the layer added after SetUp.
    animator->SetRuntimeAnimatorController(ctl.get());
    ASSERT_EQ(animator->layerCount(), 2);
    // Each row runs 0.2 s more. In the first, open is at 0.4, so x is 0.5 * 0.4 + 0.5 * 10 = 5.2
    // and y is 0.5 * 1 + 0.5 * 4 = 2.5. At weight 1 the base disappears. By the last row 0.8 s
    // have passed, wave stands at 2.3, and x is 0.75 * 2.3 + 0.25 * 10 = 4.225.
    struct Step {
        float weight;
        float x, y;  // base layer: open (x 0 to 1 in 0.5 s), then wave (x 2 to 3); top layer: x 10, y 4
    } steps[] = {{0.5f, 0.5f * 0.4f + 5, 2.5f},
                 {0.5f, 0.5f * 0.8f + 5, 2.5f},
                 {1, 10, 4},
                 {0.25f, 0.75f * 2.3f + 2.5f, 1.75f}};
    for (auto& s : steps) {
        animator->SetLayerWeight(1, s.weight);
        Frames(2, 0.1f);
        EXPECT_NEAR(go->transform()->localPosition().x, s.x, 1e-4f) << s.weight;
        EXPECT_NEAR(go->transform()->localPosition().y, s.y, 1e-4f) << s.weight;  // the base y was 1
    }
}

TEST_F(AnimatorTest, UnknownNamesWarnOnceAndChangeNothing) {
    Frames(2, 0.1f);
    animator->Play("grab");
    EXPECT_EQ(log.Count("Animator.Play: 'Hand' has no state 'grab'"), 1);
    EXPECT_EQ(current(), "open");
    // 0.2 s of a 0.5 s clip is 0.4. The failed Play must neither restart the state nor move its
    // time.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-5f);
    animator->SetBool("nothing", true);
    // The same call again must stay silent: the count below expects one warning for two attempts.
    animator->SetBool("nothing", true);
    EXPECT_EQ(log.Count("Animator: 'Hand' has no parameter 'nothing' of that type"), 1);
    EXPECT_FALSE(animator->GetBool("nothing"));
}

TEST_F(AnimatorTest, WritesOnlyWhatItsClipsAnimateAndSkipsMissingPaths) {
    auto clip = std::make_unique<AnimationClip>("arm");
    clip->SetCurve("Arm", "", "localEulerAngles.z", AnimationCurve::Linear(0, 0, 1, 90));
    // Nothing exists at this path. The curve is reported once, although several frames run, and
    // the clip's other curves go on working.
    clip->SetCurve("Nowhere", "", "localPosition.y", AnimationCurve::Linear(0, 0, 1, 1));
    clip->SetCurve("", "", "noSuchFloat", AnimationCurve::Linear(0, 0, 1, 1));
    // The infinite tangents turn the curve into a step: active stays 1 until 0.5 s and then drops
    // to 0. The test stops at 0.4 s, so the object must still be active. Plain interpolation would
    // already give values between the two.
    clip->SetCurve("", "", "active",
                   AnimationCurve({Keyframe(0, 1, 0, INFINITY), Keyframe(0.5f, 0, INFINITY, 0)}));
    // Three separate curves drive one rotation, so they have to be combined into a single set of
    // Euler angles.
    for (auto [axis, deg] : {std::pair{"x", 30.0f}, {"y", -60.0f}, {"z", 125.0f}})
        clip->SetCurve("Arm/Hand", "", std::string("localEulerAngles.") + axis,
                       AnimationCurve::Constant(0, 1, deg));
    ctl->layers[0].states[2].clip = ctl->AdoptClip(std::move(clip));
    GameObject* arm = GameObject::Create("Arm", go->transform());
    GameObject* armHand = GameObject::Create("Hand", arm->transform());
    arm->transform()->SetLocalPosition(Vector3(0, 7, 0));  // a tween's property: never written
    // Starts shut on layer 0 from time 0, now with the clip built above.
    animator->Play("shut", 0, 0);
    Frames(3, 0.1f);
    EXPECT_NEAR(arm->transform()->localEulerAngles().z, 27.0f, 1e-3f);
    // Compares the angle between two rotations, because different Euler triples can describe the
    // same one and reading the angles back could give another triple.
    EXPECT_LT(math::Angle(armHand->transform()->localRotation(), math::Euler(30, -60, 125)), 0.01f);
    EXPECT_EQ(arm->transform()->localPosition(), Vector3(0, 7, 0));
    EXPECT_EQ(
        log.Count(
            "Animator of 'Hand': clip 'arm' curve 'Nowhere:localPosition.y': no object at path 'Nowhere'"),
        1);
    EXPECT_TRUE(log.Contains("has no animatable property 'noSuchFloat'"));
    EXPECT_TRUE(go->activeSelf());
    go->transform()->SetLocalPosition(Vector3(0, 0, 5));
    Frames(1, 0.1f);
    EXPECT_EQ(go->transform()->localPosition().z, 5);  // the clip has no curve for z
}

// Events by name to the components of the animated object.
struct Received {
    std::vector<std::string> calls;
};

// Each case lists frame lengths and, for each frame, the events expected in it, in order.
TEST_F(AnimatorTest, EventsFireOncePerPassInOrderAlsoAcrossSkippedFrames) {
    auto makeClip = [](WrapMode mode) {
        auto c = std::make_unique<AnimationClip>("tick");
        c->wrapMode = mode;
        // The clip has no curves that would give it a length, so it is set by hand. The end event
        // at 1 then lies exactly on the end of a pass.
        c->SetLength(1);
        for (float t : {0.0f, 0.5f, 1.0f}) {
            AnimationEvent e;
            e.time = t;
            e.functionName = "Tick";
            e.stringParameter = t == 0 ? "start" : t == 1 ? "end" : "mid";
            c->AddEvent(e);
        }
        return c;
    };
    // An event fires in the frame whose time span reaches it. Going from 0.1 to 2.3 in a loop
    // crosses 0.5, 1, 1.5 and 2, and each full second gives the end of one pass and the start of
    // the next. In ping-pong, 0.75 to 1.25 turns around at 1 and reports the end twice, once for
    // each direction, and 1.5 meets the middle on the way back.
    struct Case {
        const char* name;
        WrapMode mode;
        std::vector<float> frames;
        std::vector<std::vector<std::string>> expected;  // per frame
    } cases[] = {
        {"loop, small steps",
         WrapMode::Loop,
         {0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
         {{"start"}, {"mid"}, {}, {"end", "start"}, {}}},
        {"loop, a frame skipping two passes",
         WrapMode::Loop,
         {0.1f, 2.2f},
         {{"start"}, {"mid", "end", "start", "mid", "end", "start"}}},
        {"once, to the end and past it",
         WrapMode::ClampForever,
         {0.6f, 0.6f, 0.6f},
         {{"start", "mid"}, {"end"}, {}}},
        {"ping-pong: back and forth",
         WrapMode::PingPong,
         {0.75f, 0.5f, 0.5f},
         {{"start", "mid"}, {"end", "end"}, {"mid"}}},
    };
    for (auto& c : cases) {
        auto clip = makeClip(c.mode);
        ctl->layers[0].states[2].clip = clip.get();
        // The listener stays on the object from case to case, so it is added only the first time.
        auto* listener = go->GetComponent<AnimationEventListener>();
        if (!listener) listener = go->AddComponent<AnimationEventListener>();
        std::vector<std::string> got;
        listener->On("Tick", [&](const AnimationEvent& e) { got.push_back(e.stringParameter); });
        // The explicit time 0 restarts the state. Without it, playing a state that is already
        // playing would just go on, and later cases would start in the middle.
        animator->Play("shut", 0, 0);
        for (size_t f = 0; f < c.frames.size(); ++f) {
            got.clear();
            Frames(1, c.frames[f]);
            EXPECT_EQ(got, c.expected[f]) << c.name << ", frame " << f;
        }
        // The handler refers to got, which ends with this pass of the loop, so it has to be
        // removed first.
        listener->Off("Tick");
    }
}

class Tool : public MonoBehaviour {
public:
    std::vector<std::string> calls;
};

TEST_F(AnimatorTest, EventsAddedAtRunTimeReachRegisteredHandlers) {
    // The handler is found by component type name and function name. The cast relies on that: it
    // is valid only because the handler is registered for Tool alone.
    RegisterAnimationEventHandler("Tool", "ClipEvent", [](Component& c, const AnimationEvent& e) {
        static_cast<Tool&>(c).calls.push_back(e.stringParameter + ":" + std::to_string(e.intParameter));
    });
    Tool* tool = go->AddComponent<Tool>();
    AnimationClip* open = ctl->layers[0].states[0].clip.get();
    AnimationEvent e;
    e.time = 0.2f;
    e.functionName = "ClipEvent";
    e.stringParameter = "lifted";
    e.intParameter = 3;
    open->AddEvent(e);
    e.stringParameter = "again";
    // AddEvent keeps a copy, so the same variable can be changed and added again without altering
    // the first event.
    open->AddEvent(e);  // the same time twice: both fire, in the order added
    Frames(3, 0.1f);
    EXPECT_EQ(tool->calls, (std::vector<std::string>{"lifted:3", "again:3"}));
    AnimationEvent lost;
    lost.time = 0.1f;
    lost.functionName = "Nobody";
    ctl->layers[0].states[1].clip->AddEvent(lost);
    // Open ends at 0.5 s, so 0.4 s of these frames fall to wave. They pass its event at 0.1 s
    // once, which gives the single line about the missing receiver.
    Frames(6, 0.1f);
    EXPECT_EQ(log.Count("AnimationEvent 'Nobody' of clip 'wave' has no receiver on 'Hand'"), 1);

    // A handler that destroys the animated object ends the delivery; nothing else is touched.
    AnimationEvent boom = lost;
    boom.functionName = "Boom";
    auto* listener = go->AddComponent<AnimationEventListener>();
    listener->On("Boom", [this](const AnimationEvent&) { DestroyImmediate(go); });
    // Two of these share one time. The first destroys the object, so the second must be neither
    // delivered nor reported as having no receiver.
    ctl->layers[0].states[1].clip->AddEvent(boom);
    ctl->layers[0].states[1].clip->AddEvent(boom);
    // Wave stands at 0.4 s, and eleven frames take it into its next pass and beyond 0.1 s, where
    // both events wait.
    Frames(11, 0.1f);
    EXPECT_EQ(log.Count("AnimationEvent 'Boom' of clip 'wave' has no receiver on 'Hand'"), 0);
}

TEST_F(AnimatorTest, LegacyAnimationPlaysStopsAndCrossFades) {
    auto walk = MoveX("walk", 0, 1, 1, WrapMode::Loop);
    auto jump = MoveX("jump", 5, 6, 0.5f, WrapMode::Once);
    GameObject* obj = GameObject::Create("Legacy");
    // Kept inactive while the clips are added, so that automatic play finds the default clip when
    // the object is switched on.
    obj->SetActive(false);
    auto* anim = obj->AddComponent<Animation>();
    anim->SetClip(walk.get());
    anim->AddClip(jump.get(), "jump");
    obj->SetActive(true);  // plays the default clip automatically
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_TRUE(anim->IsPlaying("walk"));
    Frames(3, 0.1f);
    EXPECT_NEAR(obj->transform()->localPosition().x, 0.3f, 1e-5f);
    (*anim)["walk"]->speed = 2;
    // At speed 2 one frame adds 0.2 s, which takes the clip from 0.3 to 0.5.
    Frames(1, 0.1f);
    EXPECT_NEAR((*anim)["walk"]->time, 0.5f, 1e-5f);
    EXPECT_NEAR((*anim)["walk"]->normalizedTime(), 0.5f, 1e-5f);

    EXPECT_TRUE(anim->Play("jump"));
    // Play replaces what was running at once, unlike CrossFade, which keeps both clips playing
    // until the fade ends.
    EXPECT_FALSE(anim->IsPlaying("walk"));
    Frames(3, 0.1f);
    // 0.3 s into a 0.5 s clip from 5 to 6 gives 5.6.
    EXPECT_NEAR(obj->transform()->localPosition().x, 5.6f, 1e-5f);
    Frames(3, 0.1f);  // a once-clip stops at its end, holding its last pose
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_NEAR(obj->transform()->localPosition().x, 6.0f, 1e-5f);

    anim->Play("walk");
    anim->CrossFade("jump", 0.2f);
    Frames(1, 0.1f);
    EXPECT_TRUE(anim->IsPlaying("walk") && anim->IsPlaying("jump"));
    // After 0.1 s of a 0.2 s fade the incoming clip has half the weight. The next frame completes
    // the fade and stops walk.
    EXPECT_NEAR((*anim)["jump"]->weight, 0.5f, 1e-5f);
    Frames(1, 0.1f);
    EXPECT_FALSE(anim->IsPlaying("walk"));
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
    anim->Play("walk");
    Frames(2, 0.1f);
    anim->Rewind("walk");
    EXPECT_EQ((*anim)["walk"]->time, 0);
    // An unknown clip is refused with one line in the log, and asking for its state gives null, so
    // callers must check before they use it.
    EXPECT_FALSE(anim->Play("fly"));
    EXPECT_EQ(log.Count("Animation.Play: 'Legacy' has no clip 'fly'"), 1);
    EXPECT_EQ(anim->GetState("fly"), nullptr);
}

}  // namespace
