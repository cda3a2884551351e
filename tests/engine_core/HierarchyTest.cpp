/*
 * Builds small trees of game objects and checks placement, lookup, cloning, activation, scene
 * loading and weak references. The placement tests read a world value, change an ancestor and read
 * again, so a cached matrix that was not invalidated gives a wrong number. Operations the engine
 * refuses are checked through the fixture's log, where each must leave exactly one error. Two
 * small behaviours serve as the components that get cloned, awakened and searched for.
 */
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

class HierarchyTest : public testsupport::EngineTest {};

// Compares each axis on its own, with a tolerance for the rounding that rotations bring in.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(HierarchyTest, SetParentKeepsOrResetsTheWorldPlacement) {
    auto* parent = GameObject::Create("P");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    parent->transform()->SetRotation(math::Euler(0, 90, 0));

    auto* kept = GameObject::Create("Kept");
    kept->transform()->SetPosition({10, 0, 4});
    // Keeping the world placement means solving for the local one. The offset from the parent is
    // (0,0,4); undoing the 90 degree turn gives (-4,0,0), and undoing the scale of 2 gives
    // (-2,0,0). The local scale becomes one half, so the world scale stays 1.
    kept->transform()->SetParent(parent->transform(), true);
    ExpectNear(kept->transform()->position(), {10, 0, 4});
    ExpectNear(kept->transform()->localPosition(), {-2, 0, 0});
    ExpectNear(kept->transform()->lossyScale(), {1, 1, 1});

    auto* moved = GameObject::Create("Moved");
    moved->transform()->SetPosition({1, 0, 0});
    // With false the local values stay as they are and the world placement changes instead.
    moved->transform()->SetParent(parent->transform(), false);
    ExpectNear(moved->transform()->localPosition(), {1, 0, 0});
    // Local (1,0,0) scaled by 2 and turned 90 degrees about Y lands at (0,0,-2) from the parent.
    ExpectNear(moved->transform()->position(), {10, 0, -2});
    // The way back from world to local has to undo translation, rotation and scale together.
    ExpectNear(parent->transform()->InverseTransformPoint(moved->transform()->position()), {1, 0, 0});

    // Moving the parent moves the children (cached matrices are invalidated).
    parent->transform()->SetPosition({0, 5, 0});
    // The child keeps its world offset of (0,0,4) from the parent, now added to (0,5,0).
    ExpectNear(kept->transform()->position(), {0, 5, 4});
    // Both children left the scene's root list when they were given a parent.
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 1);
}

// World matrices are made on their first read: a grandchild read before its ancestors, a
// read followed by moves up the chain, and a copy of a transform whose matrix was read.
TEST_F(HierarchyTest, WorldMatricesFirstReadAnywhereInTheChainFollowEveryMove) {
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B", a->transform());
    auto* c = GameObject::Create("C", b->transform());
    a->transform()->SetLocalPosition({1, 0, 0});
    b->transform()->SetLocalPosition({0, 2, 0});
    c->transform()->SetLocalPosition({0, 0, 3});
    // The deepest object is read first, so the matrices of both ancestors have to be made on the
    // way.
    ExpectNear(c->transform()->TransformPoint({0, 0, 0}), {1, 2, 3});
    // Column 3 of the matrix holds the translation.
    ExpectNear(Vector3(a->transform()->localToWorldMatrix()[3]), {1, 0, 0});

    a->transform()->SetLocalScale({2, 2, 2});
    // A's scale doubles the offsets below it but not its own position: x stays 1, y is 2 * 2 = 4,
    // z is 2 * 3 = 6.
    ExpectNear(c->transform()->position(), {1, 4, 6});
    b->transform()->SetLocalPosition({0, 1, 0});
    // The point lies one unit along C's x axis, which A's scale makes two: 1 + 2 = 3. B's new
    // offset gives y = 2 * 1.
    ExpectNear(c->transform()->TransformPoint({1, 0, 0}), {3, 2, 6});

    // Cloned without a parent, so A's offset and scale no longer apply to the copy or to its
    // child.
    auto* copy = Instantiate(b);
    ExpectNear(copy->transform()->position(), {0, 1, 0});  // a root now: its local placement
    ExpectNear(copy->transform()->GetChild(0)->TransformPoint({0, 0, 0}), {0, 1, 3});
    // The original chain still has A above it: copying must not disturb its matrices.
    ExpectNear(c->transform()->position(), {1, 2, 6});
}

TEST_F(HierarchyTest, OneWriteSetsTheGivenPartsOfThePlacementAndMovesTheChildren) {
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C", parent->transform());
    child->transform()->SetLocalPosition({1, 0, 0});
    ExpectNear(child->transform()->position(), {1, 0, 0});  // the matrices are clean now

    const Vector3 p(0, 5, 0), s(2, 2, 2);
    const Quaternion q = math::Euler(0, 90, 0);
    // Each part is passed by pointer, and a null pointer leaves that part unchanged.
    parent->transform()->SetLocalPositionRotationScale(&p, &q, &s);
    ExpectNear(parent->transform()->localPosition(), p);
    ExpectNear(parent->transform()->localScale(), s);
    ExpectNear(parent->transform()->localEulerAngles(), {0, 90, 0});
    // The child's local (1,0,0) is doubled, turned to (0,0,-2) and moved up by 5.
    ExpectNear(child->transform()->position(), {0, 5, -2});

    // Only the position: the rotation and scale stay.
    const Vector3 p2(3, 0, 0);
    parent->transform()->SetLocalPositionRotationScale(&p2, nullptr, nullptr);
    ExpectNear(parent->transform()->localScale(), s);
    ExpectNear(parent->transform()->localEulerAngles(), {0, 90, 0});
    ExpectNear(child->transform()->position(), {3, 0, -2});

    // Only the scale.
    const Vector3 s2(1, 1, 1);
    parent->transform()->SetLocalPositionRotationScale(nullptr, nullptr, &s2);
    ExpectNear(parent->transform()->localPosition(), p2);
    // With the scale back at 1 the child's offset shrinks from -2 to -1, still turned by the
    // rotation that was left alone.
    ExpectNear(child->transform()->position(), {3, 0, -1});
}

TEST_F(HierarchyTest, FindByPathSiblingOrderAndCycles) {
    auto* ui = GameObject::Create("UIRoot");
    auto* a = GameObject::Create("LogoLayer", ui->transform());
    auto* b = GameObject::Create("LaunchLayer", ui->transform());
    auto* c = GameObject::Create("ContentRoot", b->transform());
    auto* d = GameObject::Create("LoadingDesc", c->transform());
    // A path on a transform starts below it, at its children, while the GameObject::Find path
    // further down begins with the root's own name.
    EXPECT_EQ(ui->transform()->Find("LaunchLayer/ContentRoot/LoadingDesc"), d->transform());
    EXPECT_EQ(ui->transform()->Find("LaunchLayer/Missing"), nullptr);
    EXPECT_EQ(GameObject::Find("UIRoot/LaunchLayer"), b);
    // A bare name is found at any depth, here three levels below the root.
    EXPECT_EQ(GameObject::Find("LoadingDesc"), d);
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 0);
    // Moving a to the end shifts b down to index 0; no gap is left.
    a->transform()->SetAsLastSibling();
    EXPECT_EQ(ui->transform()->GetChild(0), b->transform());
    EXPECT_EQ(ui->transform()->GetChild(1), a->transform());
    // An index past the last child gives null rather than an error.
    EXPECT_EQ(ui->transform()->GetChild(2), nullptr);

    ui->transform()->SetParent(d->transform());  // refused: d is below ui
    EXPECT_EQ(ui->transform()->parent(), nullptr);
    EXPECT_EQ(log.errors().size(), 1u);

    // Only b is switched off. d keeps its own switch on but counts as inactive through its
    // ancestor.
    b->SetActive(false);
    EXPECT_EQ(GameObject::Find("LoadingDesc"), nullptr);  // inactive objects are not found
    EXPECT_FALSE(d->activeInHierarchy());
    EXPECT_TRUE(d->activeSelf());
}

TEST_F(HierarchyTest, EulerAnglesRoundTripInTheEngineConvention) {
    const Vector3 cases[] = {{0, 0, 0},    {30, 0, 0},     {0, 45, 0}, {0, 0, 60},
                             {10, 20, 30}, {350, 200, 15}, {90, 0, 0}};
    for (Vector3 e : cases) {
        Quaternion q = math::Euler(e);
        // Compares rotations rather than angles, since different triples can describe the same
        // turn. At 90 degrees about X, for one, the Y and Z turns fall on the same axis and can't
        // be told apart.
        Quaternion back = math::Euler(math::ToEuler(q));
        EXPECT_LT(math::Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
    }
    // Z is applied first, then X, then Y.
    Quaternion q = math::Euler(90, 90, 0);
    // Shows the order: X first takes (0,0,1) to (0,-1,0), which the Y turn leaves alone. With Y
    // first the result would be (1,0,0).
    ExpectNear(q * Vector3(0, 0, 1), {0, -1, 0});
    ExpectNear(math::Euler(0, 90, 0) * Vector3(0, 0, 1), {1, 0, 0});
    // Angles come back without a sign, so -90 reads as 270.
    ExpectNear(math::ToEuler(math::Euler(0, 0, -90)), {0, 0, 270});
}

// Carries one reference into its own tree and one plain value, to tell remapping from copying.
struct Holder : MonoBehaviour {
    Ref<GameObject> child;
    int value = 0;
    // Redirects the reference to the cloned counterpart; without this the copy would go on
    // pointing at the template's child.
    void OnCloned(const CloneMap& map) override { map.Remap(child); }
};

TEST_F(HierarchyTest, InstantiateCopiesChildrenComponentsAndInnerReferences) {
    auto* tpl = GameObject::Create("Template");
    auto* kid = GameObject::Create("Kid", tpl->transform());
    kid->SetLayer(5);
    kid->SetTag("Player");
    kid->transform()->SetLocalPosition({1, 2, 3});
    auto* h = tpl->AddComponent<Holder>();
    h->child = kid;
    h->value = 42;
    auto* outside = GameObject::Create("Outside");
    auto* copyParent = outside->transform();

    auto* copy = Instantiate(tpl, copyParent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Template(Clone)");
    // Only the top object gets the (Clone) suffix, so the child is still found by its old name.
    Transform* ck = copy->transform()->Find("Kid");
    ASSERT_NE(ck, nullptr);
    EXPECT_NE(ck, kid->transform());
    EXPECT_EQ(ck->gameObject()->layer(), 5);
    EXPECT_EQ(ck->gameObject()->tag(), "Player");
    ExpectNear(ck->localPosition(), {1, 2, 3});
    auto* ch = copy->GetComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->value, 42);
    EXPECT_EQ(ch->child.get(), ck->gameObject());  // points into the copy
    // The clone is active, so its components are awake by the time Instantiate returns.
    EXPECT_TRUE(ch->isAwake());
    EXPECT_EQ(copy->transform()->parent(), copyParent);

    // Given a component, Instantiate returns the matching component of the copy, not its game
    // object.
    auto* copy2 = Instantiate(h, nullptr);  // component form
    ASSERT_NE(copy2, nullptr);
    EXPECT_NE(copy2, h);
    EXPECT_EQ(copy2->value, 42);
}

// Names are shared between objects, tags and layers kept small, and a behaviour's switch
// copied with it: none of that shows.
TEST_F(HierarchyTest, SharedNamesPackedFieldsAndCopiedSwitches) {
    auto* a = GameObject::Create("Same");
    auto* b = GameObject::Create("Same");
    // Renaming one object must not rename the other that was created with the same name.
    a->SetName("Other");
    EXPECT_EQ(a->name(), "Other");
    EXPECT_EQ(b->name(), "Same");
    // Destroying one user of a name must leave the name usable for the next object.
    DestroyImmediate(b);
    EXPECT_EQ(GameObject::Create("Same")->name(), "Same");
    EXPECT_EQ(GameObject::Find("Other"), a);
    a->SetLayer(-1);  // what an unknown layer name gives
    EXPECT_EQ(a->layer(), -1);
    // Both -1 and 31 have to survive the compact storage unchanged.
    a->SetLayer(31);
    EXPECT_EQ(a->layer(), 31);
    a->SetTag("Enemy");
    EXPECT_TRUE(a->CompareTag("Enemy"));
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), a);
    EXPECT_EQ(GameObject::Create("Fresh")->tag(), "Untagged");

    auto* h = a->AddComponent<Holder>();
    h->SetEnabled(false);
    auto* copy = Instantiate(a);
    auto* ch = copy->GetComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    // The object itself is active, so it is the copied switch alone that makes the behaviour
    // inactive.
    EXPECT_FALSE(ch->enabled());
    EXPECT_FALSE(ch->isActiveAndEnabled());
    EXPECT_EQ(ch->typeName(), h->typeName());
    EXPECT_EQ(copy->tag(), "Enemy");
    EXPECT_EQ(copy->layer(), 31);
    EXPECT_TRUE(copy->transform()->children().empty());
    EXPECT_FALSE(copy->transform()->hasParent());
    auto* kid = GameObject::Create("Kid", copy->transform())->transform();
    EXPECT_TRUE(kid->hasParent());
    // A null parent makes the object a root again and takes it off the old parent's child list.
    kid->SetParent(nullptr);
    EXPECT_FALSE(kid->hasParent());
    EXPECT_EQ(copy->transform()->childCount(), 0);
}

struct Probe : MonoBehaviour {
    int* awakes = nullptr;
    void Awake() override {
        if (awakes) ++*awakes;
    }
};

TEST_F(HierarchyTest, ComponentsOnInactiveObjectsAwakeOnFirstActivation) {
    auto* go = GameObject::Create("Go");
    // Switched off before the component is added, so Awake has to wait for the activation below.
    go->SetActive(false);
    auto* p = go->AddComponent<Probe>();
    EXPECT_FALSE(p->isAwake());
    go->SetActive(true);
    EXPECT_TRUE(p->isAwake());
    // The search includes the object it starts from. Inactive objects are skipped unless true is
    // passed.
    EXPECT_EQ(go->GetComponentInChildren<Probe>(), p);
    go->SetActive(false);
    EXPECT_EQ(go->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(go->GetComponentInChildren<Probe>(true), p);
}

TEST_F(HierarchyTest, SceneLoadKeepsPersistentObjectsAndFiresTheEvent) {
    SceneManager::RegisterScene("Shop", [] { GameObject::Create("ShopRoot"); });
    auto* keep = GameObject::Create("Boot");
    DontDestroyOnLoad(keep);
    // Created after its parent was marked persistent, yet it must survive the load as well:
    // persistence follows the parent.
    auto* child = GameObject::Create("Service", keep->transform());
    auto* gone = GameObject::Create("Level");
    // Weak references, because the raw pointer to a destroyed object could not be checked after
    // the load.
    Ref<GameObject> keepRef(keep), childRef(child), goneRef(gone);
    int loaded = 0;
    // The event fires after the scene's builder has run, so ShopRoot can already be found here.
    int id = SceneManager::sceneLoaded().Add([&](Scene& s, LoadSceneMode) {
        ++loaded;
        EXPECT_EQ(s.name(), "Shop");
        EXPECT_NE(GameObject::Find("ShopRoot"), nullptr);
    });
    SceneManager::LoadScene("Shop");
    EXPECT_TRUE(goneRef);  // the load happens at the end of the frame
    Frames(1);
    // The handler captures a local by reference, so it is removed before the test returns.
    SceneManager::sceneLoaded().Remove(id);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(keepRef);
    EXPECT_TRUE(childRef);
    EXPECT_FALSE(goneRef);
    EXPECT_TRUE(SceneManager::IsPersistent(child));

    // An unregistered scene name is reported with one error.
    SceneManager::LoadSceneImmediate("NoSuchScene");
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(HierarchyTest, HandlesToDestroyedObjectsReadAsNullEvenWhenSlotsAreReused) {
    auto* a = GameObject::Create("A");
    // The object and its transform are tracked separately: destroying the object has to clear
    // both.
    Ref<GameObject> ra(a);
    Ref<Transform> rt(a->transform());
    DestroyImmediate(a);
    EXPECT_TRUE(ra.IsNull());
    EXPECT_TRUE(rt.IsNull());
    auto* b = GameObject::Create("B");  // likely reuses the slot
    // An old reference must stay null even if the new object now sits in the same slot.
    EXPECT_TRUE(ra.IsNull());
    EXPECT_EQ(Ref<GameObject>(b).get(), b);
    EXPECT_EQ(FindObjectOfType<Probe>(), nullptr);
    auto* p = b->AddComponent<Probe>();
    EXPECT_EQ(FindObjectOfType<Probe>(), p);
    // A transform can't be destroyed apart from its object.
    DestroyImmediate(b->transform());  // refused with an error
    EXPECT_EQ(log.errors().size(), 1u);
}

}  // namespace
