/*
 * Runs a one-button dialog as a scene service that outlives scene loads. Init binds a dialog
 * object; ShowOneButtonTip then fills its labels and shows it, and a press reaches OnButton, which
 * marks the tip answered, hides the dialog and runs the callback. Each tip gets its own shared
 * Response, which the waitables from WaitForResponse hold too, so a routine can wait for the
 * answer without touching the service.
 */
#include "framework/NoticeTip.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace framework {

// Shares ownership of the Response, so it stays readable after the service is gone. The dialog is
// watched through a Ref, and the wait also ends once that Ref reads null.
class NoticeTip::Wait final : public engine::IWaitable {
public:
    Wait(std::shared_ptr<Response> r, engine::Ref<engine::GameObject> dialog)
        : m_r(std::move(r)), m_dialog(dialog) {}
    bool keepWaiting() override { return m_r && !m_r->answered && m_dialog.get() != nullptr; }

private:
    std::shared_ptr<Response> m_r;
    engine::Ref<engine::GameObject> m_dialog;
};

NoticeTip* NoticeTip::Instance() {
    if (NoticeTip* t = s_instance.get()) return t;
    if (NoticeTip* found = engine::FindObjectOfType<NoticeTip>()) {
        s_instance = found;
        return found;
    }
    auto* go = engine::GameObject::Create("NoticeTip");
    go->AddComponent<NoticeTip>();
    engine::GameObject* boot = engine::GameObject::Find("Boot");
    if (!boot) {
        boot = engine::GameObject::Create("Boot");
        engine::DontDestroyOnLoad(boot);
    }
    go->transform()->SetParent(boot->transform());
    // Only Awake sets s_instance on this path, so the result relies on AddComponent having run it.
    return s_instance.get();
}

bool NoticeTip::HasInstance() {
    return s_instance.get() != nullptr;
}

void NoticeTip::Awake() {
    // The first service wins; a later one leaves s_instance alone, and OnDestroy clears it only
    // for its owner.
    if (!s_instance) s_instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

void NoticeTip::OnDestroy() {
    if (engine::Button* b = m_button.get()) b->onClick().RemoveListener(m_listener);
    if (s_instance.get() == this) s_instance.Reset();
}

bool NoticeTip::Init(engine::GameObject* dialog) {
    // The listener captures this service, so the old one comes off before another button is bound;
    // a null dialog just unbinds.
    if (engine::Button* old = m_button.get()) old->onClick().RemoveListener(m_listener);
    m_dialog = dialog;
    m_button = nullptr;
    m_listener = 0;
    if (!dialog) return false;
    dialog->SetActive(false);
    engine::Transform* b = dialog->transform()->Find("ContentRoot/Button");
    engine::Button* button = b ? b->gameObject()->GetComponent<engine::Button>() : nullptr;
    if (!button) {
        engine::Debug::LogError("NoticeTip: the dialog " + dialog->name() +
                                " has no button at ContentRoot/Button");
        return false;
    }
    m_button = button;
    m_listener = button->onClick().AddListener([this] { OnButton(); });
    return true;
}

engine::Button* NoticeTip::button() const {
    return m_button.get();
}

void NoticeTip::SetLabel(const char* path, const std::string& text) {
    engine::GameObject* d = m_dialog.get();
    engine::Transform* t = d ? d->transform()->Find(path) : nullptr;
    if (engine::Text* label = t ? t->gameObject()->GetComponent<engine::Text>() : nullptr)
        label->SetText(text);
}

void NoticeTip::ShowOneButtonTip(const std::string& title, const std::string& text, const std::string& button,
                                 std::function<void()> callback) {
    ++m_shown;
    m_response = std::make_shared<Response>();
    m_callback = std::move(callback);
    engine::GameObject* d = m_dialog.get();
    // A dialog in which Init found no button stays in m_dialog, so the button is checked as well:
    // a tip that cannot be pressed must not keep a routine waiting.
    if (!d || !m_button.get()) {
        engine::Debug::LogError("NoticeTip: no dialog to show \"" + title + "\": " + text);
        m_response->answered = true;
        ++m_answered;
        if (auto cb = std::exchange(m_callback, {})) cb();
        return;
    }
    SetLabel("ContentRoot/Title", title);
    SetLabel("ContentRoot/Text", text);
    SetLabel("ContentRoot/Button/Text", button);
    d->transform()->SetAsLastSibling();
    d->SetActive(true);
}

void NoticeTip::OnButton() {
    if (!m_response || m_response->answered) return;
    m_response->answered = true;
    ++m_answered;
    if (engine::GameObject* d = m_dialog.get()) d->SetActive(false);
    // The callback is moved out before it runs, so it may show another tip: the dialog is already
    // hidden, and the new callback lands in an empty m_callback.
    if (auto cb = std::exchange(m_callback, {})) cb();
}

std::shared_ptr<engine::IWaitable> NoticeTip::WaitForResponse() {
    // With no tip shown yet, an answered Response makes the wait end at once.
    if (!m_response) m_response = std::make_shared<Response>(Response{true});
    return std::make_shared<Wait>(m_response, m_dialog.get() ? m_dialog : engine::Ref<engine::GameObject>());
}

bool NoticeTip::isShowing() const {
    engine::GameObject* d = m_dialog.get();
    return d && d->activeSelf() && m_response && !m_response->answered;
}

void NoticeTip::DestroySelf() {
    if (engine::Button* b = m_button.get()) b->onClick().RemoveListener(m_listener);
    m_button = nullptr;
    if (engine::GameObject* d = m_dialog.get()) engine::Destroy(d);
    m_dialog = nullptr;
    // Cleared now, not in OnDestroy, so HasInstance() turns false while destruction is still
    // pending.
    if (s_instance.get() == this) s_instance.Reset();
    engine::Destroy(gameObject());
}

}  // namespace framework

// Scripts add it through the component registry.
VORNIX_REGISTER_COMPONENT(framework::NoticeTip);
