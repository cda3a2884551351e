/*
 * Checks 2D queries against boxes and circles: the nearest hit, all hits in order, point overlaps
 * and 3D rays that meet colliders at their depth. Box and Circle create, place and size a
 * collider, and the tests query the static Physics2D functions straight away, without stepping a
 * frame. Layer names and the start-inside setting outlive a single query, so SetUp resets the
 * names and the test that changes the setting puts it back.
 */
#include <gtest/gtest.h>

#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class Physics2DTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        LayerMask::ResetNames();
    }
    BoxCollider2D* Box(const char* name, Vector3 pos, Vector2 size = {1, 1}) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        auto* b = go->AddComponent<BoxCollider2D>();
        b->SetSize(size);
        return b;
    }
    CircleCollider2D* Circle(const char* name, Vector3 pos, float r) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        auto* c = go->AddComponent<CircleCollider2D>();
        c->SetRadius(r);
        return c;
    }
};

TEST_F(Physics2DTest, FirstHitAndAllHitsInOrder) {
    // A's top edge is at -2 + 0.5 = -1.5 and B's at -5 + 0.5 = -4.5, which also gives the
    // distances from the origin. A's depth of 5 plays no part in a 2D ray.
    BoxCollider2D* a = Box("A", {0, -2, 5});
    CircleCollider2D* b = Circle("B", {0, -5, 0}, 0.5f);
    // Spans x from 2.5 to 3.5, beside the ray at x = 0.
    BoxCollider2D* off = Box("Off", {3, -3, 0});
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {0, -1}, 1000);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider(), a);
    EXPECT_NEAR(hit.point.y, -1.5f, 1e-4f);
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    auto all = Physics2D::RaycastAll({0, 0}, {0, -1}, 1000);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider(), a);
    EXPECT_EQ(all[1].collider(), b);
    EXPECT_NEAR(all[1].distance, 4.5f, 1e-4f);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, -1}, 1.0f)) << "too short";
    EXPECT_TRUE(Physics2D::RaycastAll({10, 0}, {0, -1}, 1000).empty());
    EXPECT_TRUE(Physics2D::Raycast({0, 0}, {0, -1}));  // unlimited
    (void)off;
}

TEST_F(Physics2DTest, ARayStartingInsideAColliderHitsItFirst) {
    BoxCollider2D* under = Box("Under", {0, 0, 0}, {2, 2});
    // Spans x from -0.5 to 0.5, so the ray at x = 0.5 runs along its right edge, which counts as a
    // hit.
    BoxCollider2D* below = Box("Below", {0, -3, 0});
    RaycastHit2D hit = Physics2D::Raycast({0.5f, 0.5f}, {0, -1}, 1000);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider(), under);
    // A start inside gives distance 0, the start point itself and a normal against the ray's
    // direction.
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.point, Vector2(0.5f, 0.5f));
    EXPECT_EQ(hit.normal, Vector2(0, 1));
    auto all = Physics2D::RaycastAll({0.5f, 0.5f}, {0, -1}, 1000);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider(), under);
    EXPECT_EQ(all[1].collider(), below);
    Physics2D::SetQueriesStartInColliders(false);
    EXPECT_EQ(Physics2D::Raycast({0.5f, 0.5f}, {0, -1}, 1000).collider(), below);
    // The setting is static and would carry over to later queries. The EXPECT above does not
    // return on failure, so this line is still reached.
    Physics2D::SetQueriesStartInColliders(true);
    EXPECT_EQ(Physics2D::OverlapPoint({0.9f, -0.9f}), under);
    EXPECT_EQ(Physics2D::OverlapPoint({1.1f, 0}), nullptr);
}

TEST_F(Physics2DTest, LayersTransformsAndShapes) {
    ASSERT_TRUE(LayerMask::SetLayerName(9, "Sprites"));
    BoxCollider2D* a = Box("A", {0, -2, 0});
    BoxCollider2D* b = Box("B", {0, -4, 0});
    b->gameObject()->SetLayer(9);
    int sprites = LayerMask::ShiftedBit(LayerMask::NameToLayer("Sprites"));
    EXPECT_EQ(Physics2D::Raycast({0, 0}, {0, -1}, 1000, sprites).collider(), b);
    // An unknown name gives -1, whose bit is that of layer 31, where neither box lies.
    EXPECT_FALSE(
        Physics2D::Raycast({0, 0}, {0, -1}, 1000, LayerMask::ShiftedBit(LayerMask::NameToLayer("Missing"))));
    // Rotated 45 degrees and scaled: the corner points up.
    a->transform()->SetEulerAngles({0, 0, 45});
    a->transform()->SetLocalScale({2, 2, 1});
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {0, -1}, 1000);
    ASSERT_EQ(hit.collider(), a);
    // The scaled square is 2 x 2 with half a diagonal of sqrt(2), so its corner is at about
    // -0.586.
    EXPECT_NEAR(hit.point.y, -2 + std::sqrt(2.0f), 1e-3f);
    a->SetOffset({0, 0});
    a->SetSize({0, 0});  // nothing left to hit
    EXPECT_EQ(Physics2D::Raycast({0, 0}, {0, -1}, 1000).collider(), b);
    a->SetSize({1, 1});
    a->SetEnabled(false);
    EXPECT_EQ(Physics2D::Raycast({0, 0}, {0, -1}, 1000).collider(), b);
    a->SetEnabled(true);
    DestroyImmediate(b->gameObject());
    // B leaves the queries and the count as soon as it is destroyed; A, switched off and on again,
    // is counted once.
    EXPECT_EQ(Physics2D::RaycastAll({0, 0}, {0, -1}, 1000).size(), 1u);
    EXPECT_EQ(Physics2D::colliderCount(), 1);
}

TEST_F(Physics2DTest, CameraRaysMeetCollidersInTheirPlane) {
    // Far is created first, so creation order cannot explain the result. The ray at x = 0.2
    // crosses both boxes, Near at 1 + 10 = 11 and Far at 15.
    BoxCollider2D* far = Box("Far", {0, 0, 5});
    BoxCollider2D* near = Box("Near", {0.4f, 0, 1});
    Ray ray({0.2f, 0, -10}, {0, 0, 1});
    RaycastHit2D hit = Physics2D::GetRayIntersection(ray);
    EXPECT_EQ(hit.collider(), near);
    EXPECT_NEAR(hit.distance, 11.0f, 1e-4f);
    // x = -0.3 is left of Near, which starts at -0.1, but inside Far.
    EXPECT_EQ(Physics2D::GetRayIntersection(Ray({-0.3f, 0, -10}, {0, 0, 1})).collider(), far);
    EXPECT_FALSE(Physics2D::GetRayIntersection(Ray({-0.3f, 0, -10}, {0, 0, 1}), 5.0f));
}

}  // namespace
