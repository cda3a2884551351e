/*
 * Runs a one-button notice dialog from showing to dismissal, with simulated mouse clicks going
 * through the event system and a coroutine waiting for the answer. The fixture builds a canvas, an
 * event system and the dialog's object tree. A test hands that tree to the service with Init, and
 * Waiter then shows a tip and suspends until the button is pressed. Results are read from Waiter's
 * two counters, the dialog's active flag and the service's own totals. The other tests cover a
 * service that was never given a dialog and one destroyed while a wait is pending.
 */
#include <gtest/gtest.h>

#include "engine/input/InputEvents.h"
#include "engine/ui/UI.h"
#include "framework/NoticeTip.h"
#include "support/EngineFixture.h"

using framework::NoticeTip;
using namespace engine;

namespace {

RectTransform* Rect(const std::string& name, Transform* parent, Vector2 size, Vector2 pos = {0, 0}) {
    auto* rt = GameObject::Create(name, parent)->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

// The dialog's layout, as the template "UI/Prefabs/UINoticeTip.prefab" has it.
GameObject* MakeDialog(Transform* canvas) {
    RectTransform* root = Rect("UINoticeTip", canvas, {720, 1280});
    root->gameObject()->AddComponent<Image>();
    RectTransform* content = Rect("ContentRoot", root, {560, 360});
    content->gameObject()->AddComponent<Image>();
    Rect("Title", content, {500, 56}, {0, 140})->gameObject()->AddComponent<Text>();
    // Two objects are named "Text", this one under ContentRoot and another under Button, so
    // lookups must use the full path and not the bare name.
    Rect("Text", content, {500, 120})->gameObject()->AddComponent<Text>();
    RectTransform* button = Rect("Button", content, {240, 72}, {0, -120});
    button->gameObject()->AddComponent<Image>();
    button->gameObject()->AddComponent<Button>();
    Rect("Text", button, {240, 72})->gameObject()->AddComponent<Text>();
    return root->gameObject();
}

Vector2 ScreenCenter(Component* c) {
    Vector3 corners[4];
    // The cast is unchecked, so the component must sit on an object whose transform is a
    // RectTransform. Corners 0 and 2 are diagonal, which makes their mean the centre.
    static_cast<RectTransform*>(c->transform())->GetWorldCorners(corners);
    return RectTransformUtility::WorldToScreenPoint(nullptr, (corners[0] + corners[2]) * 0.5f);
}

std::string Label(GameObject* dialog, const char* path) {
    return dialog->transform()->Find(path)->gameObject()->GetComponent<Text>()->text();
}

// Keeps two separate counts, the button callback and the coroutine resuming, so a test can tell
// whether one happened without the other. The callback captures this, so the object has to outlive
// a tip that is still open.
class Waiter : public MonoBehaviour {
public:
    int resumed = 0;
    Routine Wait() {
        NoticeTip::Instance()->ShowOneButtonTip("Title", "Body", "OK", [this] { ++callbacks; });
        co_await NoticeTip::Instance()->WaitForResponse();
        ++resumed;
    }
    int callbacks = 0;
};

class NoticeTipTest : public testsupport::EngineTest {
protected:
    // The base set-up has to come first because it prepares the world these objects are created
    // in. The resolution equals the dialog root's 720 x 1280 size, and the pointer family is set
    // to Mouse to match the injected mouse events in Click.
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(720, 1280);
        Application::SetPointerFamily(PointerFamily::Mouse);
        GameObject* canvas = GameObject::Create("UIRoot");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        GameObject* es = GameObject::Create("EventSystem");
        es->AddComponent<EventSystem>();
        es->AddComponent<StandaloneInputModule>();
        dialog = MakeDialog(canvas->transform());
    }
    void Click(Vector2 p) {
        InputInjector::MouseMove(p.x, p.y);
        InputInjector::MouseDown(0);
        InputInjector::MouseUp(0);
        // Gives the input module and the waiting coroutine frames to run in; the injected events
        // have no visible result before that.
        Frames(3);
    }
    GameObject* dialog = nullptr;
};

}  // namespace

TEST_F(NoticeTipTest, ShowsWaitsForThePressThroughTheUIAndHides) {
    NoticeTip* tip = NoticeTip::Instance();
    EXPECT_EQ(tip, NoticeTip::Instance());
    EXPECT_EQ(tip->gameObject()->transform()->parent()->gameObject()->name(), "Boot");
    ASSERT_TRUE(tip->Init(dialog));
    EXPECT_FALSE(dialog->activeSelf());

    auto* waiter = GameObject::Create("Waiter")->AddComponent<Waiter>();
    // The coroutine body runs at once up to its co_await, which is why the dialog can be checked
    // on the next line without advancing a frame.
    waiter->StartCoroutine(waiter->Wait(), "Wait");
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_TRUE(tip->isShowing());
    EXPECT_EQ(Label(dialog, "ContentRoot/Title"), "Title");
    EXPECT_EQ(Label(dialog, "ContentRoot/Text"), "Body");
    EXPECT_EQ(Label(dialog, "ContentRoot/Button/Text"), "OK");
    // Ten idle frames show that the wait ends on an answer and not on elapsed time.
    Frames(10);
    EXPECT_EQ(waiter->resumed, 0);

    Click({20, 20});  // outside the button: nothing
    EXPECT_EQ(waiter->resumed, 0);
    Click(ScreenCenter(tip->button()));
    EXPECT_EQ(waiter->resumed, 1);
    EXPECT_EQ(waiter->callbacks, 1);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_FALSE(tip->isShowing());

    // A second tip on the same dialog waits for its own press.
    waiter->StartCoroutine(waiter->Wait(), "Wait");
    // The first answer must not satisfy the second wait: resumed stays at 1 until the button is
    // pressed again.
    Frames(5);
    EXPECT_EQ(waiter->resumed, 1);
    Click(ScreenCenter(tip->button()));
    EXPECT_EQ(waiter->resumed, 2);
    EXPECT_EQ(waiter->callbacks, 2);
    EXPECT_EQ(tip->shownCount(), 2);
    EXPECT_EQ(tip->answeredCount(), 2);
}

TEST_F(NoticeTipTest, WithoutADialogNothingWaits) {
    // Init is not called here, so the service has nothing to show. The callback and the coroutine
    // must still complete, otherwise a caller would hang on a tip nobody can answer.
    auto* waiter = GameObject::Create("Waiter")->AddComponent<Waiter>();
    waiter->StartCoroutine(waiter->Wait(), "Wait");
    Frames(2);
    EXPECT_EQ(waiter->resumed, 1);
    EXPECT_EQ(waiter->callbacks, 1);
    EXPECT_EQ(log.Count("NoticeTip: no dialog to show \"Title\": Body"), 1);

    // A dialog without its button is refused.
    GameObject* bad = GameObject::Create("Bad");
    EXPECT_FALSE(NoticeTip::Instance()->Init(bad));
    EXPECT_TRUE(log.Contains("has no button at ContentRoot/Button"));
}

TEST_F(NoticeTipTest, DestroySelfRemovesTheDialogAndTheService) {
    NoticeTip* tip = NoticeTip::Instance();
    tip->Init(dialog);
    // These handles read null once their objects are destroyed, so they can be checked afterwards
    // where the raw pointers could not.
    Ref<GameObject> d(dialog), service(tip->gameObject());
    auto* waiter = GameObject::Create("Waiter")->AddComponent<Waiter>();
    waiter->StartCoroutine(waiter->Wait(), "Wait");
    tip->DestroySelf();
    // The instance is unregistered immediately, while the objects themselves are checked two
    // frames later.
    EXPECT_FALSE(NoticeTip::HasInstance());
    Frames(2);
    EXPECT_EQ(d.get(), nullptr);
    EXPECT_EQ(service.get(), nullptr);
    EXPECT_EQ(waiter->resumed, 1);  // the dialog went away: the wait ends
    // Asking again after destruction builds a new service, which starts without a dialog and needs
    // its own Init.
    NoticeTip* fresh = NoticeTip::Instance();
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->dialog(), nullptr);
}
