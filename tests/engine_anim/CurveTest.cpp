/*
 * Checks curve evaluation, key editing and time wrapping against numbers worked out by hand. The
 * evaluation tests read their curves both with and without a segment hint, so a hint may not
 * change a result. The key tests fix what happens to unsorted, duplicate and moved keys, and the
 * last table checks the wrapping function without a curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/AnimationCurve.h"

using namespace engine;

namespace {

// An infinite tangent on both sides of a segment makes it a step: the left value holds right up to
// the next key.
const float kInf = std::numeric_limits<float>::infinity();

// Takes the curve by value, so the const curves shared by several cases keep their own wrap modes.
AnimationCurve Wrapped(AnimationCurve c, WrapMode pre, WrapMode post) {
    c.preWrapMode = pre;
    c.postWrapMode = post;
    return c;
}

TEST(AnimationCurveTest, EvaluatesHandComputedValues) {
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 1, 10);
    const AnimationCurve flat({Keyframe(0, 0), Keyframe(1, 1)});                 // zero tangents: smoothstep
    // At s = 0.5, h01 is 0.5 and h10 is 0.125 - 0.5 + 0.5 = 0.125, which gives 0.625.
    const AnimationCurve leaning({Keyframe(0, 0, 0, 1), Keyframe(1, 1, 0, 0)});  // out-tangent 1 at the start
    // The segment parameter is time over segment length: 0.5 / 2 = 0.25.
    const AnimationCurve wide({Keyframe(0, 2, 0, 0), Keyframe(2, 4, 0, 0)});     // a 2 s segment
    const AnimationCurve step({Keyframe(0, 1, 0, kInf), Keyframe(1, 5, kInf, 0)});
    const AnimationCurve three({Keyframe(0, 0), Keyframe(1, 1), Keyframe(3, 1)});
    struct Case {
        const char* name;
        AnimationCurve curve;
        float t, expected;
    } cases[] = {
        {"linear inside", line, 0.25f, 2.5f},
        {"linear at a key", line, 1.0f, 10.0f},
        {"clamped before", line, -1.0f, 0.0f},
        {"clamped after", line, 3.0f, 10.0f},
        {"flat tangents, middle", flat, 0.5f, 0.5f},
        {"flat tangents, quarter", flat, 0.25f, 0.15625f},  // 3s^2 - 2s^3
        {"out-tangent 1", leaning, 0.5f, 0.625f},           // h01 + h10
        {"segment of 2 s", wide, 0.5f, 2.3125f},            // 2 + 2 * smoothstep(0.25)
        {"step holds the left value", step, 0.99f, 1.0f},
        {"step at the right key", step, 1.0f, 5.0f},
        {"last segment", three, 2.0f, 1.0f},
        {"loop after the end", Wrapped(line, WrapMode::ClampForever, WrapMode::Loop), 1.25f, 2.5f},
        {"loop two passes on", Wrapped(line, WrapMode::ClampForever, WrapMode::Loop), 2.5f, 5.0f},
        {"ping-pong back", Wrapped(line, WrapMode::ClampForever, WrapMode::PingPong), 1.25f, 7.5f},
        {"ping-pong forth again", Wrapped(line, WrapMode::ClampForever, WrapMode::PingPong), 2.25f, 2.5f},
        {"loop before the start", Wrapped(line, WrapMode::Loop, WrapMode::ClampForever), -0.25f, 7.5f},
        {"one key", AnimationCurve({Keyframe(3, 4)}), 100.0f, 4.0f},
        {"no keys", AnimationCurve(), 1.0f, 0.0f},
    };
    for (auto& c : cases) {
        EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << c.name;
        // The hint starts at segment 0 for each case, which is the wrong segment for "last
        // segment".
        int hint = 0;
        EXPECT_NEAR(c.curve.Evaluate(c.t, &hint), c.expected, 1e-5f) << c.name << " (with a segment hint)";
    }
}

TEST(AnimationCurveTest, HintedReadsMatchPlainReadsInAnyOrder) {
    AnimationCurve c(
        {Keyframe(0, 0, 0, 3), Keyframe(0.3f, 2, -1, 1), Keyframe(0.7f, -1), Keyframe(1, 4, 2, 0)});
    // One hint is carried through the whole loop, so it is often stale: after 0.9 it belongs to
    // the last segment when 0.05 asks for the first.
    int hint = 0;
    for (float t : {0.0f, 0.1f, 0.35f, 0.31f, 0.9f, 0.05f, 0.7f, 0.69f, 1.0f, 0.2f})
        EXPECT_FLOAT_EQ(c.Evaluate(t, &hint), c.Evaluate(t)) << t;
}

TEST(AnimationCurveTest, KeysStayInStrictTimeOrder) {
    AnimationCurve c;
    // False reports that the input had to be repaired, yet the repaired keys are kept: sorted,
    // with the second key at time 1 dropped.
    EXPECT_FALSE(c.SetKeys({Keyframe(1, 10), Keyframe(0, 0), Keyframe(1, 99), Keyframe(0.5f, 5)}));
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c.keys()[0].time, 0);
    EXPECT_EQ(c.keys()[1].time, 0.5f);
    EXPECT_EQ(c.keys()[2].value, 10);  // the first key of a time wins
    EXPECT_TRUE(c.SetKeys({Keyframe(0, 0), Keyframe(2, 1)}));
    EXPECT_EQ(c.AddKey(1, 7), 1);
    EXPECT_EQ(c.AddKey(1, 8), -1);  // a key of that time exists
    // Moving the key from time 1 to 3 carries it past the key at 2, so its index changes and the
    // new one is returned.
    EXPECT_EQ(c.MoveKey(1, Keyframe(3, 7)), 2);
    EXPECT_EQ(c.keys().back().value, 7);
    // The keys are now (0, 0), (2, 1), (3, 7); time 1 is half way along the first segment.
    c.MakeLinear();
    EXPECT_NEAR(c.Evaluate(1), 0.5f, 1e-6f);
}

TEST(AnimationCurveTest, WrapTimeTable) {
    // A negative time must wrap upwards (-0.25 to 0.75), which a bare fmod does not do as it keeps
    // the sign. Ping-pong repeats every two lengths, so 1.5 runs back to 0.5. A length of 0 must
    // give 0, not NaN.
    struct Case {
        float t, len;
        WrapMode mode;
        float expected;
    } cases[] = {{2.5f, 1, WrapMode::Loop, 0.5f},     {-0.25f, 1, WrapMode::Loop, 0.75f},
                 {1.5f, 1, WrapMode::PingPong, 0.5f}, {2.25f, 1, WrapMode::PingPong, 0.25f},
                 {5, 2, WrapMode::Once, 2},           {-1, 2, WrapMode::ClampForever, 0},
                 {0.3f, 0, WrapMode::Loop, 0}};
    for (auto& c : cases)
        EXPECT_NEAR(WrapTime(c.t, c.len, c.mode), c.expected, 1e-6f) << c.t << " " << int(c.mode);
}

}  // namespace
