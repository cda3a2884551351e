/*
 * Builds a whole scene from one JSON template and checks that the camera, 3D and 2D colliders and
 * the body arrive with their settings. The prefab is parsed and instantiated, a mesh is then
 * assigned in code, and queries confirm that the parts work in place.
 */
#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class PhysicsTemplateTest : public testsupport::EngineTest {};

TEST_F(PhysicsTemplateTest, TemplatesPlaceCamerasCollidersAndBodies) {
    std::string err;
    auto prefab = Prefab::Parse(R"({
        "name": "Stage",
        "children": [
          {"name": "Cam", "tag": "MainCamera",
           "transform": {"type": "Transform", "localPosition": [0, 0, -10]},
           "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 6.4,
                           "clearFlags": "SolidColor", "depth": 2}]},
          {"name": "Lid", "transform": {"type": "Transform", "localPosition": [0, 2, 0]},
           "components": [{"type": "BoxCollider", "size": [2, 0.5, 2], "center": [0, 0.25, 0]},
                          {"type": "Rigidbody", "isKinematic": true, "mass": 0.2}]},
          {"name": "Sprite", "components": [{"type": "CircleCollider2D", "radius": 0.25, "offset": [3, 0]}]},
          {"name": "Screen", "components": [{"type": "MeshFilter"}, {"type": "MeshCollider"}]}
        ]})",
                                "Templates/stage.json", &err);
    ASSERT_TRUE(prefab) << err;
    GameObject* root = prefab->Instantiate();
    ASSERT_TRUE(root);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    // A MeshCollider given no mesh takes its MeshFilter's (set here as a template would).
    Mesh quad;
    quad.vertices = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    quad.SetTriangles({0, 1, 2, 0, 2, 3});
    GameObject* screen = root->transform()->Find("Screen")->gameObject();
    // Moved down and forward, so the ray onto the lid and the ray onto the screen each meet one
    // collider.
    screen->transform()->SetPosition({0, -5, 5});
    // Assigned after instantiation, so the collider has to take up a mesh that its filter did not
    // have when both were created.
    screen->GetComponent<MeshFilter>()->SetSharedMesh(&quad);
    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    EXPECT_TRUE(cam->orthographic());
    EXPECT_FLOAT_EQ(cam->orthographicSize(), 6.4f);
    EXPECT_EQ(cam->clearFlags(), CameraClearFlags::SolidColor);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 10, 0}, {0, -1, 0}), hit));
    EXPECT_EQ(hit.collider()->gameObject()->name(), "Lid");
    // Position 2 plus centre 0.25 plus half the height, 0.25, gives 2.5.
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-4f);
    EXPECT_TRUE(hit.rigidbody()->isKinematic());
    // The circle's offset puts it at x from 2.75 to 3.25, although its object stays at the origin.
    EXPECT_EQ(Physics2D::OverlapPoint({3.1f, 0})->gameObject()->name(), "Sprite");
    ASSERT_TRUE(Physics::Raycast(Ray({0, -5, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider()->gameObject(), screen);
    EXPECT_EQ(screen->GetComponent<MeshCollider>()->sharedMesh(), &quad);
}

}  // namespace
