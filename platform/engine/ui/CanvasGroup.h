// Canvas groups: alpha, interactable and ray-cast blocking for a subtree of the UI.
// Nested groups multiply their alpha and combine their switches, up to a group that
// ignores its parent groups.
#pragma once

#include "engine/ui/UIBehaviour.h"

namespace engine {

class CanvasGroup : public UIBehaviour, public ICanvasRaycastFilter {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha)
            .Property("interactable", &CanvasGroup::interactable, &CanvasGroup::SetInteractable)
            .Property("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::SetBlocksRaycasts)
            .Property("ignoreParentGroups", &CanvasGroup::ignoreParentGroups,
                      &CanvasGroup::SetIgnoreParentGroups);
    }

    float alpha() const { return m_alpha; }
    void SetAlpha(float a);
    bool interactable() const { return m_interactable; }
    void SetInteractable(bool v);
    bool blocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool v) { m_blocksRaycasts = v; }
    bool ignoreParentGroups() const { return m_ignoreParentGroups; }
    void SetIgnoreParentGroups(bool v);

    bool IsRaycastLocationValid(Vector2, Camera*) override { return m_blocksRaycasts; }

    // Effective values for an object: the product of the alphas of the enabled groups on
    // it and above it; interactable unless one of them is not.
    static float GetAlpha(const Transform* t);
    static bool IsInteractable(const Transform* t);
    static bool BlocksRaycasts(const Transform* t);

protected:
    void OnEnable() override { Changed(); }
    void OnDisable() override { Changed(); }
    void OnTransformParentChanged() override { Changed(); }

private:
    void Changed();
    float m_alpha = 1;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};

}  // namespace engine
