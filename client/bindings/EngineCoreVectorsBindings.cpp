// The vector and quaternion value types for the scripts (glm's Vector2, Vector3, Vector4 and
// Quaternion): Lua holds copies; arithmetic works with the usual operators.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "bindings/Bindings.h"
#include "engine/core/Math.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

namespace {

// Binds glm's vectors and quaternion as script value types, with constructors, fields, constants,
// static functions and operators. The small templates above the registration hold the numeric edge
// cases: normalizing a very short vector gives zero, equality has a tolerance, and the angle
// between vectors is guarded against rounding. The three vector classes follow one pattern, with
// Vector3 carrying the most functions. The quaternion relies on the engine's math helpers for
// Euler angles and look rotations, and on glm for the rest.
template <class V>
V SafeNormalized(const V& v) {
    float len = glm::length(v);
    // Dividing by a tiny length would give huge or non-finite components, so lengths up to 0.00001
    // return zero. A NaN length fails the comparison and returns zero too. (3, 4) has length 5 and
    // becomes (0.6, 0.8).
    return len > 1e-5f ? v / len : V(0);
}

// Tolerant equality behind the vectors' __eq. It is not transitive: a may equal b and b equal c
// while a and c differ, so do not rely on it for grouping.
template <class V>
bool NearlyEqual(const V& a, const V& b) {
    V d = a - b;
    // Squared distance against roughly 0.00001 squared, which saves the root. The tolerance is
    // absolute: near 1000, neighbouring floats are about 0.00006 apart, so there only identical
    // components compare equal.
    return glm::dot(d, d) < 9.99999944e-11f;
}

// Unsigned angle in degrees, from 0 to 180; neither input has to be normalized. For (1, 0, 0) and
// (0, 2, 0) the denominator is 2 and the dot product 0, which gives 90.
float AngleBetween3(const Vector3& a, const Vector3& b) {
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    // With a zero vector there is no angle to measure, and dividing by this value would give NaN,
    // so the answer is 0.
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns NaN;
    // the clamp keeps it in range.
    float d = std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(d) * math::Rad2Deg;
}

// Lets scripts leave out trailing components, which then count as 0.
float Opt(const std::optional<float>& v) {
    return v.value_or(0.0f);
}

}  // namespace

// Lua calls __mul when either operand has it and keeps the operand order, so v * 2 and 2 * v each
// need their own overload. A vector times a vector has none; Vector2 and Vector3 offer Scale for
// the component-wise product.
void RegisterEngineCoreVectors(lua_State* L) {
    // Lerp clamps t and LerpUnclamped does not: from (0, 0) to (10, 0) with t = 1.5 the first
    // gives (10, 0) and the second (15, 0).
    lua::Class<Vector2>(L, "Engine", "Vector2")
        .Constructor([](std::optional<float> x, std::optional<float> y) { return Vector2(Opt(x), Opt(y)); })
        .Field("x", &Vector2::x)
        .Field("y", &Vector2::y)
        .Property("magnitude", [](const Vector2& v) { return glm::length(v); })
        .Property("sqrMagnitude", [](const Vector2& v) { return glm::dot(v, v); })
        .Property("normalized", [](const Vector2& v) { return SafeNormalized(v); })
        .Method("Set", [](Vector2& v, float x, float y) { v = Vector2(x, y); })
        .StaticProperty("zero", [] { return Vector2(0, 0); })
        .StaticProperty("one", [] { return Vector2(1, 1); })
        .StaticProperty("up", [] { return Vector2(0, 1); })
        .StaticProperty("down", [] { return Vector2(0, -1); })
        .StaticProperty("left", [] { return Vector2(-1, 0); })
        .StaticProperty("right", [] { return Vector2(1, 0); })
        .Static("Distance", [](const Vector2& a, const Vector2& b) { return glm::length(a - b); })
        .Static("Dot", [](const Vector2& a, const Vector2& b) { return glm::dot(a, b); })
        .Static("Lerp",
                [](const Vector2& a, const Vector2& b, float t) { return a + (b - a) * math::Clamp01(t); })
        .Static("LerpUnclamped", [](const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; })
        .Static("Scale", [](const Vector2& a, const Vector2& b) { return a * b; })
        .Meta("__add", [](const Vector2& a, const Vector2& b) { return a + b; })
        .Meta("__sub", [](const Vector2& a, const Vector2& b) { return a - b; })
        .Meta("__mul", lua::Overloads([](const Vector2& a, float s) { return a * s; },
                                      [](float s, const Vector2& a) { return a * s; }))
        .Meta("__div", [](const Vector2& a, float s) { return a / s; })
        .Meta("__unm", [](const Vector2& a) { return -a; })
        .Meta("__eq", [](const Vector2& a, const Vector2& b) { return NearlyEqual(a, b); })
        .Meta("__tostring", [](const Vector2& v) { return fmt::format("({:.2f}, {:.2f})", v.x, v.y); });

    // Normalizing comes in three forms: the Normalize method changes the vector in place, while
    // the static Normalize and the normalized property return a new one. All three share
    // SafeNormalized and its zero result.
    lua::Class<Vector3>(L, "Engine", "Vector3")
        .Constructor([](std::optional<float> x, std::optional<float> y, std::optional<float> z) {
            // Missing components are 0, so Vector3(5) is (5, 0, 0), not a vector filled with 5 as
            // glm's one-argument constructor would make.
            return Vector3(Opt(x), Opt(y), Opt(z));
        })
        .Field("x", &Vector3::x)
        .Field("y", &Vector3::y)
        .Field("z", &Vector3::z)
        .Property("magnitude", [](const Vector3& v) { return glm::length(v); })
        .Property("sqrMagnitude", [](const Vector3& v) { return glm::dot(v, v); })
        .Property("normalized", [](const Vector3& v) { return SafeNormalized(v); })
        .Method("Set", [](Vector3& v, float x, float y, float z) { v = Vector3(x, y, z); })
        .Method("Normalize", [](Vector3& v) { v = SafeNormalized(v); })
        .StaticProperty("zero", [] { return Vector3(0, 0, 0); })
        .StaticProperty("one", [] { return Vector3(1, 1, 1); })
        .StaticProperty("up", [] { return Vector3(0, 1, 0); })
        .StaticProperty("down", [] { return Vector3(0, -1, 0); })
        .StaticProperty("left", [] { return Vector3(-1, 0, 0); })
        .StaticProperty("right", [] { return Vector3(1, 0, 0); })
        .StaticProperty("forward", [] { return Vector3(0, 0, 1); })
        .StaticProperty("back", [] { return Vector3(0, 0, -1); })
        .Static("Distance", [](const Vector3& a, const Vector3& b) { return glm::length(a - b); })
        .Static("Dot", [](const Vector3& a, const Vector3& b) { return glm::dot(a, b); })
        .Static("Cross", [](const Vector3& a, const Vector3& b) { return glm::cross(a, b); })
        .Static("Lerp",
                [](const Vector3& a, const Vector3& b, float t) { return a + (b - a) * math::Clamp01(t); })
        .Static("LerpUnclamped", [](const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; })
        .Static("MoveTowards",
                [](const Vector3& a, const Vector3& b, float d) { return math::MoveTowards(a, b, d); })
        .Static("Angle", &AngleBetween3)
        .Static("Normalize", [](const Vector3& v) { return SafeNormalized(v); })
        .Static("Scale", [](const Vector3& a, const Vector3& b) { return a * b; })
        .Static("Min", [](const Vector3& a, const Vector3& b) { return glm::min(a, b); })
        .Static("Max", [](const Vector3& a, const Vector3& b) { return glm::max(a, b); })
        .Static("ClampMagnitude",
                [](const Vector3& v, float maxLength) {
                    float len = glm::length(v);
                    // Shortens only vectors that are too long: (3, 4, 0) with a maximum of 2
                    // becomes (1.2, 1.6, 0). The len > 0 test matters when maxLength is negative,
                    // where a zero vector would otherwise be divided by 0.
                    return len > maxLength && len > 0 ? v / len * maxLength : v;
                })
        .Static("Project",
                [](const Vector3& v, const Vector3& n) {
                    float d = glm::dot(n, n);
                    // Dividing by the squared length means n need not be normalized: v = (2, 3, 0)
                    // on n = (0, 2, 0) gives 6 / 4 = 1.5 times n, so (0, 3, 0). A near-zero n
                    // returns zero rather than dividing by almost nothing.
                    return d < 1e-15f ? Vector3(0) : n * (glm::dot(v, n) / d);
                })
        .Meta("__add", [](const Vector3& a, const Vector3& b) { return a + b; })
        .Meta("__sub", [](const Vector3& a, const Vector3& b) { return a - b; })
        .Meta("__mul", lua::Overloads([](const Vector3& a, float s) { return a * s; },
                                      [](float s, const Vector3& a) { return a * s; }))
        .Meta("__div", [](const Vector3& a, float s) { return a / s; })
        .Meta("__unm", [](const Vector3& a) { return -a; })
        .Meta("__eq", [](const Vector3& a, const Vector3& b) { return NearlyEqual(a, b); })
        .Meta("__tostring",
              [](const Vector3& v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); });

    // w defaults to 0 like the other components, unlike the quaternion's w. The constants use
    // glm's filling constructor, so one is (1, 1, 1, 1).
    lua::Class<Vector4>(L, "Engine", "Vector4")
        .Constructor([](std::optional<float> x, std::optional<float> y, std::optional<float> z,
                        std::optional<float> w) { return Vector4(Opt(x), Opt(y), Opt(z), Opt(w)); })
        .Field("x", &Vector4::x)
        .Field("y", &Vector4::y)
        .Field("z", &Vector4::z)
        .Field("w", &Vector4::w)
        .Property("magnitude", [](const Vector4& v) { return glm::length(v); })
        .Property("sqrMagnitude", [](const Vector4& v) { return glm::dot(v, v); })
        .Property("normalized", [](const Vector4& v) { return SafeNormalized(v); })
        .StaticProperty("zero", [] { return Vector4(0); })
        .StaticProperty("one", [] { return Vector4(1); })
        .Static("Dot", [](const Vector4& a, const Vector4& b) { return glm::dot(a, b); })
        .Static("Lerp",
                [](const Vector4& a, const Vector4& b, float t) { return a + (b - a) * math::Clamp01(t); })
        .Static("Distance", [](const Vector4& a, const Vector4& b) { return glm::length(a - b); })
        .Meta("__add", [](const Vector4& a, const Vector4& b) { return a + b; })
        .Meta("__sub", [](const Vector4& a, const Vector4& b) { return a - b; })
        .Meta("__mul", lua::Overloads([](const Vector4& a, float s) { return a * s; },
                                      [](float s, const Vector4& a) { return a * s; }))
        .Meta("__div", [](const Vector4& a, float s) { return a / s; })
        .Meta("__unm", [](const Vector4& a) { return -a; })
        .Meta("__eq", [](const Vector4& a, const Vector4& b) { return NearlyEqual(a, b); })
        .Meta("__tostring", [](const Vector4& v) {
            // Two decimals are for reading only: vectors that print alike may still compare
            // unequal.
            return fmt::format("({:.2f}, {:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z, v.w);
        });

    // Scripts pass x, y, z, w, but glm's constructor takes w first, hence the reordering. With w
    // defaulting to 1, Quaternion() is the identity rotation. The __eq below takes the absolute
    // dot product because q and -q are the same rotation; it presumes unit quaternions.
    lua::Class<Quaternion>(L, "Engine", "Quaternion")
        .Constructor(
            [](std::optional<float> x, std::optional<float> y, std::optional<float> z,
               std::optional<float> w) { return Quaternion(w.value_or(1.0f), Opt(x), Opt(y), Opt(z)); })
        .Field("x", &Quaternion::x)
        .Field("y", &Quaternion::y)
        .Field("z", &Quaternion::z)
        .Field("w", &Quaternion::w)
        .Property(
            "eulerAngles", [](const Quaternion& q) { return math::ToEuler(q); },
            [](Quaternion& q, Vector3 e) { q = math::Euler(e); })
        .Property("normalized", [](const Quaternion& q) { return glm::normalize(q); })
        .StaticProperty("identity", [] { return math::Identity(); })
        .Static("Euler", lua::Overloads([](float x, float y, float z) { return math::Euler(x, y, z); },
                                        [](const Vector3& e) { return math::Euler(e); }))
        .Static("AngleAxis", [](float deg, const Vector3& axis) { return math::AngleAxis(deg, axis); })
        .Static("LookRotation",
                [](const Vector3& fwd, std::optional<Vector3> up) {
                    // Up defaults to +Y when the script gives none.
                    return math::LookRotation(fwd, up.value_or(Vector3(0, 1, 0)));
                })
        .Static("Angle", [](const Quaternion& a, const Quaternion& b) { return math::Angle(a, b); })
        .Static("Dot", [](const Quaternion& a, const Quaternion& b) { return glm::dot(a, b); })
        .Static("Inverse", [](const Quaternion& q) { return glm::inverse(q); })
        .Static("Slerp", [](const Quaternion& a, const Quaternion& b,
                            float t) { return glm::slerp(a, b, math::Clamp01(t)); })
        .Static("Lerp",
                [](const Quaternion& a, const Quaternion& b, float t) {
                    // A negative dot product means b lies on the far side, so its negation, the
                    // same rotation, is used to turn the short way; glm::slerp does this itself.
                    // Blending linearly shortens the result, so it is normalized again. The clamp
                    // also meets glm::lerp's demand for a factor from 0 to 1.
                    return glm::normalize(glm::lerp(a, glm::dot(a, b) < 0 ? -b : b, math::Clamp01(t)));
                })
        .Meta("__mul", lua::Overloads([](const Quaternion& a, const Quaternion& b) { return a * b; },
                                      [](const Quaternion& q, const Vector3& v) { return q * v; }))
        .Meta("__eq", [](const Quaternion& a,
                         const Quaternion& b) { return std::fabs(glm::dot(a, b)) > 1.0f - 1e-6f; })
        .Meta("__tostring", [](const Quaternion& q) {
            // Prints in the script's x, y, z, w order, with five decimals because the components
            // of a unit quaternion stay within -1 and 1.
            return fmt::format("({:.5f}, {:.5f}, {:.5f}, {:.5f})", q.x, q.y, q.z, q.w);
        });
}

}  // namespace client::bindings
