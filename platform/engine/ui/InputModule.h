// Input modules: turn the engine's mouse and touch state into UI events.
//
// StandaloneInputModule, per frame: touches when there are any (each finger its own
// pointer, id = finger id), otherwise the mouse (left -1, right -2, middle -3).
// A press sends pointer-down (up the hierarchy to the first handler) and prepares a drag;
// moving past the drag threshold sends begin-drag then drag; a release sends end-drag
// (after a drop on the object under the pointer), then pointer-up, then click when the
// pointer is still over the pressed object and the pointer did not drag. Moving
// between objects sends exit and enter; the mouse wheel sends scroll; the submit key
// (Return) sends submit to the selected object, which also gets update-selected each frame.
#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/EventData.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class EventSystem;

// What an input module reads; the default reads the engine's input state.
class BaseInput {
public:
    virtual ~BaseInput() = default;
    virtual bool mousePresent() const { return Input::mousePresent(); }
    virtual bool GetMouseButtonDown(int b) const { return Input::GetMouseButtonDown(b); }
    virtual bool GetMouseButtonUp(int b) const { return Input::GetMouseButtonUp(b); }
    virtual bool GetMouseButton(int b) const { return Input::GetMouseButton(b); }
    virtual Vector2 mousePosition() const { return Vector2(Input::mousePosition()); }
    virtual Vector2 mouseScrollDelta() const { return Input::mouseScrollDelta(); }
    virtual int touchCount() const { return Input::touchCount(); }
    virtual Touch GetTouch(int i) const {
        Touch t;
        Input::TryGetTouch(i, t);
        return t;
    }
    // "Submit" is Return, "Cancel" is Escape.
    virtual bool GetButtonDown(std::string_view name) const;
};

class BaseInputModule : public UIBehaviour {
public:
    ~BaseInputModule() override;
    virtual void Process() = 0;
    virtual void UpdateModule() {}
    virtual bool IsModuleSupported() const { return true; }
    virtual bool IsPointerOverGameObject(int) const { return false; }
    virtual void DeactivateModule() {}

    BaseInput* input() const { return m_override ? m_override : &m_defaultInput; }
    // Reads from another input source (tests, replays); null restores the engine input.
    void SetInputOverride(BaseInput* in) { m_override = in; }
    EventSystem* eventSystem() const;

    static GameObject* FindCommonRoot(GameObject* a, GameObject* b);
    static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& results);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Exits the objects the pointer left and enters the new ones (up to the common root).
    void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget);
    std::vector<RaycastResult> m_RaycastResultCache;

private:
    mutable BaseInput m_defaultInput;
    BaseInput* m_override = nullptr;
};

class PointerInputModule : public BaseInputModule {
public:
    static constexpr int kMouseLeftId = -1;
    static constexpr int kMouseRightId = -2;
    static constexpr int kMouseMiddleId = -3;

    PointerInputModule() = default;
    PointerInputModule(const PointerInputModule& o) : BaseInputModule(o) {}  // pointers are per instance

    bool IsPointerOverGameObject(int pointerId) const override;
    // The pointer data kept for a pointer id, or null.
    PointerEventData* GetLastPointerEventData(int id) const;

protected:
    struct ButtonState {
        PointerEventData::FramePressState state = PointerEventData::FramePressState::NotChanged;
        PointerEventData* data = nullptr;
        bool PressedThisFrame() const {
            return state == PointerEventData::FramePressState::Pressed ||
                   state == PointerEventData::FramePressState::PressedAndReleased;
        }
        bool ReleasedThisFrame() const {
            return state == PointerEventData::FramePressState::Released ||
                   state == PointerEventData::FramePressState::PressedAndReleased;
        }
    };

    bool GetPointerData(int id, PointerEventData*& data, bool create);
    void RemovePointerData(int id);
    PointerEventData* GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released);
    // Left, right and middle button states of the mouse this frame.
    void GetMousePointerEventData(ButtonState (&buttons)[3]);
    void ProcessMove(PointerEventData& data);
    void ProcessDrag(PointerEventData& data);
    void ClearSelection();
    void DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& data);
    void DeactivateModule() override { ClearSelection(); }
    // The press and release logic shared by touches and mouse buttons.
    void ProcessPress(PointerEventData& data, bool pressed, bool released);

    std::map<int, std::unique_ptr<PointerEventData>> m_PointerData;
};

class StandaloneInputModule : public PointerInputModule {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("doubleClickTime", &StandaloneInputModule::doubleClickTime);
    }

    // Clicks closer together than this (seconds) count up clickCount.
    float doubleClickTime = 0.3f;
    void Process() override;
    void UpdateModule() override;

protected:
    bool ProcessTouchEvents();
    void ProcessMouseEvent();
    bool SendUpdateEventToSelectedObject();
    bool SendSubmitEventToSelectedObject();
};

}  // namespace engine
