// Toggles and toggle groups. Clicking an interactable toggle flips isOn and raises
// onValueChanged; in a group, switching one on switches the others off, and the one that
// is on cannot be switched off by a click unless the group allows it.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("group", &Toggle::group, &Toggle::SetGroup)
            .Property("graphic", &Toggle::graphic, &Toggle::SetGraphic)
            .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
    }

    enum class ToggleTransition { None = 0, Fade = 1 };
    static constexpr std::pair<const char*, ToggleTransition> kToggleTransitionNames[] = {
        {"None", ToggleTransition::None},
        {"Fade", ToggleTransition::Fade},
    };
    using ToggleEvent = UIEvent<bool>;

    Toggle() = default;
    Toggle(const Toggle& o);
    ~Toggle() override;

    bool isOn() const { return m_isOn; }
    void SetIsOn(bool v) { Set(v, true); }
    void SetIsOnWithoutNotify(bool v) { Set(v, false); }
    ToggleEvent& onValueChanged() { return m_onValueChanged; }
    ToggleGroup* group() const { return m_group.get(); }
    void SetGroup(ToggleGroup* g);
    // The check mark shown while on.
    Graphic* graphic() const { return m_graphic.get(); }
    void SetGraphic(Graphic* g);
    ToggleTransition toggleTransition = ToggleTransition::Fade;

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const CloneMap& map) override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void InternalToggle();
    void PlayEffect(bool instant);
    bool m_isOn = true;
    Ref<ToggleGroup> m_group;
    Ref<Graphic> m_graphic;
    ToggleEvent m_onValueChanged;
};

class ToggleGroup : public UIBehaviour {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff)
            .Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn)
            .Method("ActiveToggles", &ToggleGroup::ActiveToggles)
            .Method("SetAllTogglesOff", [](ToggleGroup& g, std::optional<bool> notify) {
                g.SetAllTogglesOff(notify.value_or(true));
            });
    }

    bool allowSwitchOff = false;

    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    // Switches every other toggle of the group off.
    void NotifyToggleOn(Toggle* t, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool sendCallback = true);
    // Without switch-off, makes sure one toggle is on.
    void EnsureValidState();

protected:
    void Start() override { EnsureValidState(); }
    void OnEnable() override { EnsureValidState(); }

private:
    std::vector<Ref<Toggle>> m_toggles;
};

}  // namespace engine
