// Value types and math helpers shared by the engine: vectors, quaternions, colours,
// rectangles. Rotations follow the engine convention: Euler angles in degrees, applied
// Z first, then X, then Y.
#pragma once

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;
using Vector2Int = glm::ivec2;

// Arithmetic works on all four channels, alpha included, and clamps nothing: red() + green() gives
// (1, 1, 0, 2). A default colour is opaque black, not transparent.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // t is not limited here, so going from 0 to 1 with t = 1.5 gives 1.5. The "Lerp" registered in
    // Describe clamps t before calling this, while "LerpUnclamped" passes it through.
    static Color Lerp(const Color& x, const Color& y, float t) { return x + (y - x) * t; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }

    template <class M>
    static void Describe(M& m) {
        m.Field("r", &Color::r)
            .Field("g", &Color::g)
            .Field("b", &Color::b)
            .Field("a", &Color::a)
            .StaticProperty("white", [] { return white(); })
            .StaticProperty("black", [] { return black(); })
            .StaticProperty("red", [] { return red(); })
            .StaticProperty("green", [] { return green(); })
            .StaticProperty("blue", [] { return blue(); })
            .StaticProperty("yellow", [] { return Color(1.0f, 0.92156863f, 0.015686275f, 1.0f); })
            .StaticProperty("cyan", [] { return Color(0, 1, 1, 1); })
            .StaticProperty("magenta", [] { return Color(1, 0, 1, 1); })
            .StaticProperty("gray", [] { return Color(0.5f, 0.5f, 0.5f, 1); })
            .StaticProperty("grey", [] { return Color(0.5f, 0.5f, 0.5f, 1); })
            .StaticProperty("clear", [] { return clear(); })
            .Static("Lerp", [](const Color& a, const Color& b,
                               float t) { return Lerp(a, b, std::clamp(t, 0.0f, 1.0f)); })
            .Static("LerpUnclamped", [](const Color& a, const Color& b, float t) { return Lerp(a, b, t); });
    }
};

// Axis-aligned rectangle: position is the minimum corner.
struct Rect {
    // Nothing normalizes a negative size: xMax() would fall below xMin() and Contains() would
    // match no point.
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    bool operator==(const Rect&) const = default;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Half-open test, so that a point on the border between two adjoining rectangles belongs to
    // just one of them: with x = 0 and width = 10, 0 is inside and 10 is not.
    bool Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
    // Strict comparisons: rectangles that only share an edge, such as x ranges 0..10 and 10..20,
    // do not overlap.
    bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }

    template <class M>
    static void Describe(M& m) {
        // Only the four stored values are registered as fields. The edges, position, size and
        // center are computed from them and are given a getter without a setter.
        m.Field("x", &Rect::x)
            .Field("y", &Rect::y)
            .Field("width", &Rect::width)
            .Field("height", &Rect::height)
            .Property("xMin", &Rect::xMin)
            .Property("yMin", &Rect::yMin)
            .Property("xMax", &Rect::xMax)
            .Property("yMax", &Rect::yMax)
            .Property("position", &Rect::position)
            .Property("size", &Rect::size)
            .Property("center", &Rect::center)
            .Method("Contains", [](const Rect& r, const Vector2& p) { return r.Contains(p); })
            .Method("Overlaps", [](const Rect& r, const Rect& o) { return r.Overlaps(o); })
            .StaticProperty("zero", [] { return Rect(); });
    }
};

namespace math {

inline constexpr float Deg2Rad = 0.017453292519943295f;
inline constexpr float Rad2Deg = 57.29577951308232f;
// Serves both as the shortest length LookRotation accepts and as the margin below a dot product of
// 1 in Angle.
inline constexpr float Epsilon = 1e-6f;

inline float Clamp(float v, float lo, float hi) {
    return std::clamp(v, lo, hi);
}
inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// t is held to 0..1, so the result never leaves the span between a and b beyond rounding; use
// LerpUnclamped to extrapolate.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// Equal ends return 0 instead of dividing by zero. Reversed ends work too, as both signs cancel: a
// = 20, b = 10, v = 15 gives -5 / -10 = 0.5.
inline float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
// The tolerance grows with the larger magnitude, about 0.001 near 1000, and has a floor of 1e-7 so
// that values close to zero can still match.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-7f);
}
// Angle difference in degrees in [-180, 180].
inline float DeltaAngle(float current, float target) {
    // fmod keeps the sign of the difference and leaves it within one turn, so a single correction
    // is enough. From 350 to 10 the difference is -340, which becomes 20; from 10 to 350 it is
    // 340, which becomes -20.
    float d = std::fmod(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}
// Using floor rather than fmod keeps negative input in range: t = -1 with length 3 gives -1 + 3 =
// 2. The clamp absorbs rounding error, so the result can equal length. length must be above 0.
inline float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Rotation from Euler angles in degrees (Z, then X, then Y).
inline Quaternion Euler(Vector3 deg) {
    Vector3 r = deg * Deg2Rad;
    Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
    Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
    Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
    // A quaternion product applies its rightmost factor first, hence Z, X, Y. ToEuler relies on
    // this same order, so the two must change together.
    return qy * qx * qz;
}
inline Quaternion Euler(float x, float y, float z) {
    return Euler(Vector3(x, y, z));
}

// Euler angles in degrees, each in [0, 360), of a rotation (inverse of Euler()).
Vector3 ToEuler(const Quaternion& q);

// The constructor takes w first, so this is w = 1 with a zero vector part.
inline Quaternion Identity() {
    return Quaternion(1, 0, 0, 0);
}
// The axis may have any length except zero, which cannot be normalized.
inline Quaternion AngleAxis(float deg, Vector3 axis) {
    return glm::angleAxis(deg * Deg2Rad, glm::normalize(axis));
}
// Turns +Z towards forward, with up only as a hint: the true up is recomputed at right angles to
// forward. A forward shorter than Epsilon gives the identity, and an up parallel to forward is
// replaced by the X axis.
Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3(0, 1, 0));
inline Vector3 Rotate(const Quaternion& q, Vector3 v) {
    return q * v;
}
// q and -q are the same rotation, so the sign of the dot product is dropped. The min keeps
// rounding from pushing acos out of its domain, and nearly equal rotations return exactly 0. The
// dot is the cosine of half the angle: 0.7071 gives 45 * 2 = 90 degrees.
inline float Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    return d > 1.0f - Epsilon ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}
// Lands exactly on target once it is within maxDelta, so repeated calls do not overshoot: from 0
// to 10 in steps of 3 gives 3, 6, 9, 10. The zero-length test matters for a negative maxDelta,
// where the division would otherwise be by zero.
inline Vector3 MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
    Vector3 d = target - cur;
    float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return cur + d / len * maxDelta;
}
inline float Distance(Vector3 a, Vector3 b) {
    return glm::length(a - b);
}

}  // namespace math
}  // namespace engine
