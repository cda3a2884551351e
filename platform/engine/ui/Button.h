// A button: a click (left button, or submit while selected) on an interactable button
// raises onClick.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    using ButtonClickedEvent = UIEvent<>;

    // onClick (a handle that checks the button is alive) is bound beside.
    template <class M>
    static void Describe(M& m) {
        m.Method("Press", &Button::Press);
    }

    Button() = default;
    Button(const Button& o) : Selectable(o) {}  // listeners are not copied

    ButtonClickedEvent& onClick() { return m_onClick; }

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    // Raises the click as if the button was pressed (when active and interactable).
    void Press();

private:
    ButtonClickedEvent m_onClick;
};

}  // namespace engine
