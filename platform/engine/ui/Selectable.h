// Selectable controls: the base of Button, Toggle and Slider. A control is interactable
// when its own switch is on and every canvas group above it allows interaction; it tints
// its target graphic by state (normal, highlighted, pressed, selected, disabled).
#pragma once

#include <utility>
#include <vector>

#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

// Gives a control its interaction state. Pointer, selection and canvas group callbacks are its
// inputs, and a handful of private flags hold what is remembered between events. Queries such as
// `IsPressed` combine those flags with the active and interactable checks when asked, so the
// answer follows a switch that changes in the middle of a press. Derived controls can replace the
// look through the virtual `DoStateTransition`.
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        // Both properties write through their setters, so templates and Lua run the same code as
        // C++ callers. The two lambdas call virtual functions, so a derived control's override is
        // the one that runs.
        m.Property("interactable", &Selectable::interactable, &Selectable::SetInteractable)
            .Property("targetGraphic", &Selectable::targetGraphic, &Selectable::SetTargetGraphic)
            .Method("IsInteractable", [](Selectable& s) { return s.IsInteractable(); })
            .Method("Select", [](Selectable& s) { s.Select(); });
    }

    enum class Transition { None = 0, ColorTint = 1 };
    static constexpr std::pair<const char*, Transition> kTransitionNames[] = {
        {"None", Transition::None},
        {"ColorTint", Transition::ColorTint},
    };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    Selectable() = default;
    Selectable(const Selectable& o);
    ~Selectable() override;

    bool interactable() const { return m_interactable; }
    void SetInteractable(bool v);
    // Own switch and canvas groups.
    virtual bool IsInteractable() const;
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* g);
    // Plain fields: assigning `transition` or `colors` does not by itself repaint the control.
    Transition transition = Transition::ColorTint;
    ColorBlock colors;

    SelectionState currentSelectionState() const;
    // `m_pointerInside` is not consulted, so a held pointer that slides off still counts as
    // pressed while `m_pointerDown` is set.
    bool IsPressed() const { return IsActive() && IsInteractable() && m_pointerDown; }
    // Excludes a held pointer, so this and `IsPressed` are never both true: inside and down is
    // pressed, inside and up is highlighted.
    bool IsHighlighted() const { return IsActive() && IsInteractable() && m_pointerInside && !m_pointerDown; }
    // Makes this the event system's selected object.
    virtual void Select();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;

    void OnCanvasGroupChanged();
    // A reference, not a snapshot: copy the list before a loop that might change it.
    static const std::vector<Selectable*>& allSelectables();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const CloneMap& map) override;
    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransitionToSelectionState(bool instant = false);

private:
    bool m_interactable = true;
    Ref<Graphic> m_targetGraphic;
    bool m_pointerDown = false, m_pointerInside = false, m_hasSelection = false;
    // Starts true, so a control is not blocked before a canvas group has had its say.
    bool m_groupsAllowInteraction = true;
};

}  // namespace engine
