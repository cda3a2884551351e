// The notice-tip dialog: a one-button dialog over the loading screen. It is a service on
// its own "NoticeTip" object under the persistent "Boot" object, handed the dialog's
// scene object (an instance of the template "UI/Prefabs/UINoticeTip.prefab") with
//   ContentRoot/Title, ContentRoot/Text    labels
//   ContentRoot/Button                     the button (a UI Button)
//   ContentRoot/Button/Text                its label
// The dialog is hidden until shown and hides itself when its button is pressed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/core/Waitable.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace framework {

class NoticeTip : public engine::MonoBehaviour {
public:
    template <class M>
    static void Describe(M& m) {
        m.StaticProperty("Instance", [] { return Instance(); })
            .StaticProperty("HasInstance", [] { return HasInstance(); })
            .Property("dialog", &NoticeTip::dialog)
            .Property("isShowing", &NoticeTip::isShowing)
            .Method("ShowOneButtonTip",
                    [](NoticeTip& t, const std::string& title, const std::string& text,
                       const std::string& button, std::optional<std::function<void()>> callback) {
                        t.ShowOneButtonTip(title, text, button,
                                           callback ? *callback : std::function<void()>());
                    })
            .Method("DestroySelf", &NoticeTip::DestroySelf);
    }

    // The live service, created on first use.
    static NoticeTip* Instance();
    static bool HasInstance();

    // Takes the dialog object (hidden at once). Returns false, with one error line, when
    // it lacks the button.
    bool Init(engine::GameObject* dialog);
    engine::GameObject* dialog() const { return m_dialog.get(); }
    engine::Button* button() const;

    // Shows the dialog with these texts; `callback` runs when the button is pressed.
    // Without a dialog the tip is logged as an error and counts as answered at once, so
    // that nothing waits for a dialog that cannot be shown.
    void ShowOneButtonTip(const std::string& title, const std::string& text, const std::string& button,
                          std::function<void()> callback = {});
    // A waitable that ends when the button of the tip shown last is pressed (or the
    // dialog goes away).
    std::shared_ptr<engine::IWaitable> WaitForResponse();
    bool isShowing() const;
    // Number of tips shown and of presses answered (diagnostics, tests).
    int shownCount() const { return m_shown; }
    int answeredCount() const { return m_answered; }

    // Ends the service: the dialog object and the service object are destroyed (at the
    // end of the frame) and the next Instance() makes a fresh service.
    void DestroySelf();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct Response {
        bool answered = false;
    };
    class Wait;
    void OnButton();
    void SetLabel(const char* path, const std::string& text);

    engine::Ref<engine::GameObject> m_dialog;
    engine::Ref<engine::Button> m_button;
    int m_listener = 0;
    std::shared_ptr<Response> m_response;
    std::function<void()> m_callback;
    int m_shown = 0, m_answered = 0;

    static inline engine::Ref<NoticeTip> s_instance;
};

}  // namespace framework
