/*
 * Checks the tangents a mesh computes from its texture coordinates and normals, using a flat quad
 * whose right answers can be worked out by hand. Each tangent should point along +u, made
 * perpendicular to the normal, with w giving the sign that turns cross(normal, tangent) towards
 * +v. Missing and constant texture coordinates are covered too.
 */
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"

using namespace engine;

namespace {

// A unit quad in the XY plane facing -z (the content's quads), wound clockwise seen from the front.
Mesh Quad(std::vector<Vector2> uv, Vector3 normal = {0, 0, -1}) {
    Mesh m;
    m.vertices = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
    m.normals.assign(4, glm::normalize(normal));
    m.uv = std::move(uv);
    // The triangles share the diagonal 0-2 and lie in one plane, so the four vertices should get
    // the same tangent.
    m.SetTriangles({0, 1, 2, 0, 2, 3});
    return m;
}

TEST(MeshTangents, FollowTheTextureDirectionsAcrossTheNormal) {
    const std::vector<Vector2> plain = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    struct Case {
        const char* what;
        std::vector<Vector2> uv;
        Vector3 normal;
        // In the leaning case, +u less its part along the normal is (1, 0, 0) - 0.6 * (0.6, 0,
        // -0.8) = (0.64, 0, 0.48), and at length 1 that is (0.8, 0, 0.6).
        Vector4 tangent;  // every vertex's
    } cases[] = {
        // +u along +x, +v along +y: cross(normal, tangent) is -y, so w = -1.
        {"plain", plain, {0, 0, -1}, {1, 0, 0, -1}},
        {"u mirrored", {{1, 0}, {1, 1}, {0, 1}, {0, 0}}, {0, 0, -1}, {-1, 0, 0, 1}},
        {"v mirrored", {{0, 1}, {0, 0}, {1, 0}, {1, 1}}, {0, 0, -1}, {1, 0, 0, 1}},
        {"turned a quarter", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {0, 0, -1}, {0, 1, 0, -1}},
        // A normal leaning along x: +u made perpendicular to it.
        {"leaning normal", plain, {0.6f, 0, -0.8f}, {0.8f, 0, 0.6f, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh m = Quad(c.uv, c.normal);
        uint32_t version = m.version();
        m.RecalculateTangents();
        EXPECT_NE(m.version(), version);
        ASSERT_EQ(m.tangents.size(), 4u);
        for (const Vector4& t : m.tangents) {
            // The difference includes w, so a flipped sign alone gives a length of 2 and fails.
            EXPECT_LT(glm::length(t - c.tangent), 1e-5f) << t.x << ", " << t.y << ", " << t.z << ", " << t.w;
            EXPECT_NEAR(glm::dot(Vector3(t), m.normals[0]), 0, 1e-5f);
        }
    }
}

TEST(MeshTangents, WithoutTextureCoordinatesThereAreNoneAndFlatUvGivesAnyPerpendicular) {
    Mesh none = Quad({});
    // Old tangents are put in first, to show that they are cleared and not left standing.
    none.tangents.assign(4, Vector4(1, 0, 0, 1));
    none.RecalculateTangents();
    EXPECT_TRUE(none.tangents.empty());

    // With one coordinate for all corners, u has no direction. The result must still be a unit
    // vector across the normal; a division by the zero area would give NaN, which fails these
    // checks.
    Mesh flat = Quad(std::vector<Vector2>(4, Vector2(0.5f)));
    flat.RecalculateTangents();
    ASSERT_EQ(flat.tangents.size(), 4u);
    for (const Vector4& t : flat.tangents) {
        EXPECT_NEAR(glm::length(Vector3(t)), 1, 1e-5f);
        EXPECT_NEAR(glm::dot(Vector3(t), flat.normals[0]), 0, 1e-5f);
        EXPECT_TRUE(t.w == 1 || t.w == -1);
    }
}

}  // namespace
