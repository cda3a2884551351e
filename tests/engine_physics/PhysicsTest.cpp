/*
 * Builds small scenes of box, sphere and mesh colliders and checks what rays, simulated bodies and
 * the pointer make of them. Colliders and bodies go in through game objects. Ray queries are then
 * made directly, while falling bodies and pointer callbacks need frames to run first. Most
 * expected values follow from plain geometry, such as the top face of a box lying half its height
 * above its centre. Layer names, input, screen size and pointer family are static state that
 * outlives a test, so the fixture sets them again before each one.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/MouseEvents.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class PhysicsTest : public testsupport::EngineTest {
protected:
    // The base fixture is set up first, then the static state is put back. Without this the layer
    // name "Parts" or the touch pointer chosen by one test would carry over into the next. The
    // pointer test also relies on the 720 x 1280 screen for its pixel positions.
    void SetUp() override {
        EngineTest::SetUp();
        LayerMask::ResetNames();
        Input::Reset();
        Screen::SetResolution(720, 1280);
        Application::SetPointerFamily(PointerFamily::Mouse);
    }
    // Returns the collider rather than the object, since callers compare it with hits and can
    // reach the object through gameObject(). The size is the collider's own, so the transform's
    // scale still multiplies it.
    BoxCollider* Box(const char* name, Vector3 pos, Vector3 size = {1, 1, 1}, Transform* parent = nullptr) {
        auto* go = GameObject::Create(name, parent);
        go->transform()->SetPosition(pos);
        auto* b = go->AddComponent<BoxCollider>();
        b->SetSize(size);
        return b;
    }
};

// Compares each axis by itself with EXPECT, so one failing call reports each axis that is off
// instead of stopping at the first.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Starts at y = 10 with a direction of length 1, so a hit at distance d lies at y = 10 - d.
const Ray kDown(Vector3(0, 10, 0), Vector3(0, -1, 0));

TEST_F(PhysicsTest, BoxHitGivesPointNormalDistanceAndCollider) {
    BoxCollider* box = Box("Box", {0, 0, 0}, {2, 2, 2});
    RaycastHit hit;
    // The box is 2 high and centred at 0, so its top is at y = 1 and the ray travels 10 - 1 = 9.
    // The limits 8.5 and 9.5 below fall just short of that and just past it.
    ASSERT_TRUE(Physics::Raycast(kDown, hit));
    EXPECT_EQ(hit.collider(), box);
    EXPECT_EQ(hit.transform(), box->transform());
    ExpectNear(hit.point, {0, 1, 0});
    ExpectNear(hit.normal, {0, 1, 0});
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
    // A box has no triangles, which the hit reports as -1.
    EXPECT_EQ(hit.triangleIndex, -1);
    EXPECT_FALSE(Physics::Raycast(kDown, hit, 8.5f)) << "limited length";
    EXPECT_EQ(hit.collider(), nullptr) << "a miss clears the hit";
    EXPECT_TRUE(Physics::Raycast(kDown, 9.5f));
    // From inside the box nothing is hit; pointing away neither.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, -1, 0}), hit));
    EXPECT_FALSE(Physics::Raycast(Ray({0, 10, 0}, {0, 1, 0}), hit));
    DestroyImmediate(box->gameObject());
    // There is no frame between the destruction and this query, so the collider must leave the
    // scene at once.
    EXPECT_FALSE(Physics::Raycast(kDown, hit));
}

TEST_F(PhysicsTest, CollidersFollowMovedRotatedScaledAndReparentedTransforms) {
    auto* parent = GameObject::Create("Parent");
    BoxCollider* box = Box("Box", {0, 0, 0}, {1, 1, 1}, parent->transform());
    // The centre is an offset in the box's local space: 0.5 up puts the top of the unit box at 0.5
    // + 0.5 = 1. It makes the later moves, scales and turns visible in the hit point.
    box->SetCenter({0, 0.5f, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kDown, hit));
    ExpectNear(hit.point, {0, 1, 0});
    parent->transform()->SetPosition({0, 2, 0});
    // No frame runs between a change of the transform and the query, so the query itself has to
    // see the new pose.
    ASSERT_TRUE(Physics::Raycast(kDown, hit));
    ExpectNear(hit.point, {0, 3, 0});
    parent->transform()->SetLocalScale({1, 4, 1});  // the centre scales too: top at 2 + 4
    // The offset becomes 0.5 * 4 = 2 and the half height 2, so the box is centred at y = 4 and its
    // top is at 6.
    ASSERT_TRUE(Physics::Raycast(kDown, hit));
    ExpectNear(hit.point, {0, 6, 0});
    parent->transform()->SetLocalScale({1, 1, 1});
    parent->transform()->SetEulerAngles({0, 0, 90});  // centre now points to -x
    // The quarter turn takes the offset (0, 0.5, 0) to (-0.5, 0, 0). The box is centred at (-0.5,
    // 2, 0) and its top is at 2.5, which is why the ray moves to x = -0.5.
    ASSERT_TRUE(Physics::Raycast(Ray({-0.5f, 10, 0}, {0, -1, 0}), hit));
    ExpectNear(hit.point, {-0.5f, 2.5f, 0});
    ExpectNear(hit.normal, {0, 1, 0});
    auto* other = GameObject::Create("Other");
    other->transform()->SetPosition({5, 0, 0});
    // With false the local pose is kept instead of the world pose, so the box takes over the new
    // parent's place and loses the old parent's turn: its top is at y = 1 above x = 5.
    box->transform()->SetParent(other->transform(), false);
    EXPECT_FALSE(Physics::Raycast(kDown, hit));
    ASSERT_TRUE(Physics::Raycast(Ray({5, 10, 0}, {0, -1, 0}), hit));
    ExpectNear(hit.point, {5, 1, 0});
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(Ray({5, 10, 0}, {0, -1, 0}), hit));
    box->SetEnabled(true);
    // The collider itself is enabled again here, so the miss comes from its inactive parent alone.
    other->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(Ray({5, 10, 0}, {0, -1, 0}), hit));
}

TEST_F(PhysicsTest, LayerMasksAndTheIgnoreRaycastLayer) {
    ASSERT_TRUE(LayerMask::SetLayerName(8, "Parts"));
    BoxCollider* top = Box("Top", {0, 2, 0});
    BoxCollider* bottom = Box("Bottom", {0, 0, 0});
    bottom->gameObject()->SetLayer(LayerMask::NameToLayer("Parts"));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kDown, hit));
    EXPECT_EQ(hit.collider(), top);
    // The top box is nearer but its layer is not in the mask, so the ray passes through it to the
    // bottom one.
    ASSERT_TRUE(Physics::Raycast(kDown, hit, Physics::Infinity, LayerMask::GetMask({"Parts"})));
    EXPECT_EQ(hit.collider(), bottom);
    top->gameObject()->SetLayer(2);  // Ignore Raycast
    ASSERT_TRUE(Physics::Raycast(kDown, hit));
    EXPECT_EQ(hit.collider(), bottom);
    // The default mask leaves out layer 2; a mask of all layers brings it back, and the top box is
    // the nearest again.
    EXPECT_TRUE(Physics::Raycast(kDown, hit, Physics::Infinity, Physics::AllLayers));
    EXPECT_EQ(hit.collider(), top);
    // Names: unknown gives -1, whose shifted bit is layer 31.
    EXPECT_EQ(LayerMask::NameToLayer("Nothing"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::LayerToName(8), "Parts");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    // The shift count wraps to the low five bits, so -1 becomes 31. The cast is needed because bit
    // 31 is the sign bit of an int.
    EXPECT_EQ(LayerMask::ShiftedBit(-1), int(0x80000000u));
    EXPECT_EQ(LayerMask::ShiftedBit(8), 256);
    // Layer 5 already carries the name "UI", as checked above, and cannot be renamed.
    EXPECT_FALSE(LayerMask::SetLayerName(5, "Mine"));
    top->gameObject()->SetLayer(31);
    // The unknown name gives -1 and so the mask of layer 31, where the top box has just been put:
    // a misspelt layer name does not give an empty mask.
    EXPECT_TRUE(Physics::Raycast(kDown, hit, Physics::Infinity,
                                 LayerMask::ShiftedBit(LayerMask::NameToLayer("Nope"))));
    EXPECT_EQ(hit.collider(), top);
    // Triggers are hit unless asked otherwise.
    top->gameObject()->SetLayer(0);
    top->SetIsTrigger(true);
    ASSERT_TRUE(Physics::Raycast(kDown, hit));
    EXPECT_EQ(hit.collider(), top);
    ASSERT_TRUE(Physics::Raycast(kDown, hit, Physics::Infinity, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider(), bottom);
}

TEST_F(PhysicsTest, SpheresAndAllHitsNearestFirst) {
    auto* go = GameObject::Create("Ball");
    go->transform()->SetPosition({0, 3, 0});
    auto* ball = go->AddComponent<SphereCollider>();
    ball->SetRadius(0.5f);
    // Scaling by (2, 1, 1) gives a sphere of world radius 0.5 * 2 = 1, not an ellipsoid, so its
    // top is at 3 + 1 = 4.
    go->transform()->SetLocalScale({2, 1, 1});  // the largest scale sets the radius
    BoxCollider* box = Box("Box", {0, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kDown, hit));
    EXPECT_EQ(hit.collider(), ball);
    ExpectNear(hit.point, {0, 4, 0});
    ExpectNear(hit.normal, {0, 1, 0});
    // At x = 0.6 the ray would miss a sphere of radius 0.5. With radius 1 the surface is sqrt(1 -
    // 0.36) = 0.8 above the centre, at y = 3.8.
    ASSERT_TRUE(Physics::Raycast(Ray({0.6f, 10, 0}, {0, -1, 0}), hit));
    EXPECT_EQ(hit.collider(), ball);
    EXPECT_NEAR(hit.point.y, 3 + std::sqrt(1 - 0.36f), 1e-4f);
    auto all = Physics::RaycastAll(kDown);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider(), ball);
    EXPECT_EQ(all[1].collider(), box);
    // The box's top is at 0.5, so it is hit after 9.5, behind the ball's hit at 6.
    EXPECT_NEAR(all[1].distance, 9.5f, 1e-4f);
    EXPECT_TRUE(Physics::RaycastAll(Ray({9, 10, 0}, {0, -1, 0})).empty());
}

TEST_F(PhysicsTest, MeshCollidersGiveTriangleAndTextureCoordinate) {
    auto* go = GameObject::Create("Screen");
    go->transform()->SetPosition({0, 0, 5});
    // The scale makes the quad reach from -2 to 2 in x and y, so a world position is halved to get
    // the vertex space used below.
    go->transform()->SetLocalScale({2, 2, 1});
    auto* mesh = go->AddComponent<MeshCollider>();
    // A quad from (-1,-1) to (1,1) facing -z (towards a camera at the origin).
    mesh->SetGeometry({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, {0, 1, 2, 0, 2, 3},
                      {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({1, 1, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider(), mesh);
    ExpectNear(hit.point, {1, 1, 5});
    ExpectNear(hit.normal, {0, 0, -1});
    // World (1, 1) is (0.5, 0.5) on the quad, on the diagonal both triangles share; the first one
    // is reported. The texture coordinate is (0.5 + 1) / 2 = 0.75 on each axis.
    EXPECT_EQ(hit.triangleIndex, 0);
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.75f, 1e-4f);
    // This is (0.75, -0.5) on the quad, below the diagonal and so in the second triangle. The
    // coordinates are 1.75 / 2 = 0.875 and 0.5 / 2 = 0.25.
    ASSERT_TRUE(Physics::Raycast(Ray({1.5f, -1, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.triangleIndex, 1);
    EXPECT_NEAR(hit.textureCoord.x, 0.875f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.25f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 10}, {0, 0, -1}), hit)) << "back faces are not hit";
    // The collider can also be asked by itself, with the greatest distance as its last argument;
    // the quad is 5 away.
    EXPECT_TRUE(mesh->Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 100));

    // Convex: the hull of the vertices, hit from any side, no texture coordinate.
    mesh->SetConvex(true);
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 10}, {0, 0, -1}), hit));
    // The ray comes from behind, which the triangle mesh did not accept. The wider tolerance lets
    // the face of the hull lie slightly off the plane of its flat vertices.
    EXPECT_NEAR(hit.point.z, 5.0f, 0.02f);
    EXPECT_EQ(hit.triangleIndex, -1);

    // No usable triangle: never hit, never a crash.
    mesh->SetConvex(false);
    // Two vertices and an index of 7: the only triangle is dropped with a log line, and the
    // collider is left with none.
    mesh->SetGeometry({{0, 0, 0}, {1, 0, 0}}, {0, 1, 7});
    EXPECT_EQ(mesh->triangleCount(), 0);
    EXPECT_TRUE(log.Contains("1 triangles with vertex indices out of range were left out"));
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
    mesh->SetGeometry({}, {});
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
    // From a mesh asset: an OBJ quad (triangles fanned from the face).
    std::string err;
    auto quad = Mesh::FromObj(
        "v -1 -1 0\nv -1 1 0\nv 1 1 0\nv 1 -1 0\nvt 0 0\nvt 0 1\nvt 1 1\nvt 1 0\nf 1/1 2/2 3/3 4/4\n", &err);
    ASSERT_TRUE(quad) << err;
    mesh->SetSharedMesh(quad.get());
    EXPECT_EQ(mesh->sharedMesh(), quad.get());
    // The four corners of the face give the triangles 0, 1, 2 and 0, 2, 3, the same quad as above,
    // so the same ray gives the same texture coordinate.
    EXPECT_EQ(mesh->triangleCount(), 2);
    ASSERT_TRUE(Physics::Raycast(Ray({1, 1, 0}, {0, 0, 1}), hit));
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
    Mesh empty;
    // A mesh with no geometry has to replace the quad. If the old shape stayed behind, both
    // queries below would still hit.
    mesh->SetSharedMesh(&empty);
    EXPECT_FALSE(Physics::Raycast(Ray({1, 1, 0}, {0, 0, 1}), hit));
    EXPECT_FALSE(mesh->Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 100));
}

TEST_F(PhysicsTest, AChipDroppedIntoABoxStaysInIt) {
    // An open box: a floor and four walls, 2 x 2 inside.
    Box("Floor", {0, -0.05f, 0}, {2.2f, 0.1f, 2.2f});
    // The walls are centred 1.05 out and 0.1 thick, so their inner faces are at 1. The floor's top
    // is at y = 0 and the walls reach up to 1.
    Box("WallL", {-1.05f, 0.5f, 0}, {0.1f, 1, 2.2f});
    Box("WallR", {1.05f, 0.5f, 0}, {0.1f, 1, 2.2f});
    Box("WallB", {0, 0.5f, -1.05f}, {2.2f, 1, 0.1f});
    Box("WallF", {0, 0.5f, 1.05f}, {2.2f, 1, 0.1f});
    BoxCollider* chip = Box("Chip", {0.3f, 1.5f, 0.2f}, {0.4f, 0.05f, 0.3f});
    chip->transform()->SetEulerAngles({10, 30, 5});
    auto* body = chip->gameObject()->AddComponent<Rigidbody>();
    body->SetMass(0.05f);
    body->SetVelocity({1.5f, 0, 0});  // thrown against the right wall, inside the box
    // A second one falls flat from 4 m: fast and thin, it still must not pass the 0.1 m floor.
    BoxCollider* chip2 = Box("Chip2", {-0.5f, 4, -0.5f}, {0.4f, 0.05f, 0.3f});
    // After 4 m of fall it moves at about 8.9 m/s, roughly 0.15 m in 1/60 s. That is more than the
    // floor's thickness, so checking overlaps once per step could miss the floor.
    chip2->gameObject()->AddComponent<Rigidbody>()->SetMass(0.05f);
    Frames(300);  // 5 s
    // Lying flat, its centre is half of its 0.05 thickness above the floor.
    EXPECT_NEAR(chip2->transform()->position().y, 0.025f, 0.02f);
    Vector3 p = chip->transform()->position();
    EXPECT_GT(p.y, 0.0f);
    // The bound is well above 0.025 because this chip is tilted and may come to rest leaning on a
    // wall.
    EXPECT_LT(p.y, 0.3f);
    EXPECT_LT(std::fabs(p.x), 1.0f);
    EXPECT_LT(std::fabs(p.z), 1.0f);
    EXPECT_LT(glm::length(body->velocity()), 0.05f);
    // A query sees the chip where it lies.
    RaycastHit hit;
    // Aimed down at the chip's final centre, so the hit shows that the simulated pose and the one
    // queries use agree.
    ASSERT_TRUE(Physics::Raycast(Ray({p.x, 5, p.z}, {0, -1, 0}), hit));
    EXPECT_EQ(hit.collider(), chip);
    EXPECT_EQ(hit.rigidbody(), body);
}

TEST_F(PhysicsTest, MoreRestingContactsThanTheStartingPoolsHold) {
    // 15 x 15 chips apart on one floor: a contact pair each, past the scene's first pools.
    Box("Floor", {0, -0.05f, 0}, {40, 0.1f, 40});
    std::vector<BoxCollider*> chips;
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 15; ++j) {
            // Positions run from -14 to 14 in steps of 2, inside the floor's edges at 20 and too
            // far apart for the 0.4 wide chips to touch each other.
            chips.push_back(Box("Chip", {i * 2.0f - 14, 0.3f, j * 2.0f - 14}, {0.4f, 0.05f, 0.3f}));
            chips.back()->gameObject()->AddComponent<Rigidbody>()->SetMass(0.05f);
        }
    Frames(60);
    // A contact that was lost for lack of room would let its chip sink through the floor, so each
    // chip's height is checked.
    for (BoxCollider* c : chips) EXPECT_NEAR(c->transform()->position().y, 0.025f, 0.02f);
}

TEST_F(PhysicsTest, KinematicAndGravityFreeBodiesDoNotFall) {
    BoxCollider* a = Box("A", {0, 5, 0});
    auto* ra = a->gameObject()->AddComponent<Rigidbody>();
    // Gravity is left on for this body, so being kinematic is the only thing that holds it up.
    ra->SetIsKinematic(true);
    BoxCollider* b = Box("B", {3, 5, 0});
    auto* rb = b->gameObject()->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    auto* c = GameObject::Create("C");  // a body with no collider still falls
    c->transform()->SetPosition({6, 5, 0});
    c->AddComponent<Rigidbody>();
    Frames(60);
    EXPECT_FLOAT_EQ(a->transform()->position().y, 5.0f);
    EXPECT_NEAR(b->transform()->position().y, 5.0f, 1e-4f);
    // Free fall for 1 s: about 4.9 m.
    EXPECT_NEAR(c->transform()->position().y, 5 - 4.9f, 0.25f);
    // Moving a kinematic body moves its collider.
    a->transform()->SetPosition({0, 7, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 20, 0}, {0, -1, 0}), hit));
    ExpectNear(hit.point, {0, 7.5f, 0});
}

// Writes down each callback in the order it arrives. Comparing the whole list makes a missing,
// repeated or misplaced call fail.
struct Tap : MonoBehaviour, IMouseEventHandler {
    std::vector<std::string> calls;
    void OnMouseDown() override { calls.push_back("down"); }
    void OnMouseDrag() override { calls.push_back("drag"); }
    void OnMouseUp() override { calls.push_back("up"); }
    void OnMouseUpAsButton() override { calls.push_back("click"); }
    void OnMouseEnter() override { calls.push_back("enter"); }
    void OnMouseExit() override { calls.push_back("exit"); }
};

TEST_F(PhysicsTest, PointerEventsOnColliders) {
    auto* camGo = GameObject::Create("Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(true);
    // Half the view height is 6.4, so 12.8 units fill 1280 pixels, 100 pixels to a unit. The unit
    // box at the centre (360, 640) therefore reaches 50 pixels each way.
    cam->SetOrthographicSize(6.4f);
    BoxCollider* box = Box("Button", {0, 0, 0});  // covers 310..410 x 590..690 px
    auto* tap = box->gameObject()->AddComponent<Tap>();
    using I = InputInjector;
    I::MouseMove(360, 640);
    Frames(1);
    EXPECT_EQ(MouseEvents::HitTest({360, 640}), box->gameObject());
    EXPECT_EQ(MouseEvents::HitTest({200, 640}), nullptr);
    I::MouseDown(0);
    Frames(1);
    I::MouseMove(380, 650);
    Frames(1);
    I::MouseUp(0);
    Frames(1);
    // The second position is still on the box, so the release counts as a click, and "click" comes
    // after "up".
    EXPECT_EQ(tap->calls, (std::vector<std::string>{"enter", "down", "drag", "up", "click"}));
    tap->calls.clear();
    // Dragged off before the release: up, but no click, and the pointer left.
    I::MouseDown(0);
    Frames(1);
    I::MouseMove(100, 100);
    Frames(1);
    I::MouseUp(0);
    Frames(1);
    // The drag and the release still go to the object that was pressed, although the pointer has
    // left it; "exit" comes before "drag" in that frame.
    EXPECT_EQ(tap->calls, (std::vector<std::string>{"down", "exit", "drag", "up"}));
    tap->calls.clear();
    // On a touch platform the first touch is the pointer; the mouse is not.
    Application::SetPointerFamily(PointerFamily::Touch);
    I::MouseDown(0);
    Frames(1);
    EXPECT_TRUE(tap->calls.empty());
    I::TouchBegin(0, 360, 640);
    Frames(1);
    I::TouchEnd(0, 360, 640);
    Frames(1);
    Frames(1);
    // The touch enters and presses in one go. Once it has ended no pointer is over the box, so the
    // list closes with "exit"; the extra frame leaves time for it.
    EXPECT_EQ(tap->calls, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
}

}  // namespace
