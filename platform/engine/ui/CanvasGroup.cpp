/*
 * Group settings are pushed as notifications and pulled as combined values. A setter that finds a
 * real change, or one of the header's lifecycle hooks, runs Changed, which tells the graphics and
 * selectables in the subtree. The static getters hold no cache: each call walks the parent chain
 * through WalkGroups and folds the enabled groups it meets into one result. The file also defines
 * UIBehaviour::EnsureRectTransform.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine {

RectTransform* UIBehaviour::EnsureRectTransform() {
    GameObject* go = gameObject();
    if (!go) return nullptr;
    if (auto* rt = ComponentCast<RectTransform>(go->transform())) return rt;
    return go->AddComponent<RectTransform>();
}

void CanvasGroup::SetAlpha(float a) {
    if (!(a >= 0)) a = 0;  // NaN too
    if (a > 1) a = 1;
    if (a == m_alpha) return;
    m_alpha = a;
    Changed();
}

void CanvasGroup::SetInteractable(bool v) {
    if (v == m_interactable) return;
    m_interactable = v;
    Changed();
}

void CanvasGroup::SetIgnoreParentGroups(bool v) {
    if (v == m_ignoreParentGroups) return;
    m_ignoreParentGroups = v;
    Changed();
}

void CanvasGroup::Changed() {
    GameObject* go = gameObject();
    if (!go) return;
    for (Graphic* g : go->GetComponentsInChildren<Graphic>(true)) g->OnCanvasGroupChanged();
    for (Selectable* s : go->GetComponentsInChildren<Selectable>(true)) s->OnCanvasGroupChanged();
}

namespace {
// The stop flag is tested after all components of an object, so a group that ignores its parents
// still counts itself and its siblings. With alpha 0.5 under a parent of 0.5, GetAlpha gives 0.25,
// or 0.5 if the lower group ignores parents.
template <class F>
void WalkGroups(const Transform* t, F&& f) {
    for (; t; t = t->parent()) {
        bool stop = false;
        for (auto& c : t->gameObject()->components()) {
            auto* g = dynamic_cast<CanvasGroup*>(c.get());
            if (!g || !g->isActiveAndEnabled()) continue;
            f(g);
            if (g->ignoreParentGroups()) stop = true;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::GetAlpha(const Transform* t) {
    float a = 1;
    WalkGroups(t, [&](CanvasGroup* g) { a *= g->alpha(); });
    return a;
}

bool CanvasGroup::IsInteractable(const Transform* t) {
    bool v = true;
    WalkGroups(t, [&](CanvasGroup* g) { v = v && g->interactable(); });
    return v;
}

// SetBlocksRaycasts does not run Changed, so a stored copy of this result can go stale without
// notice.
bool CanvasGroup::BlocksRaycasts(const Transform* t) {
    bool v = true;
    WalkGroups(t, [&](CanvasGroup* g) { v = v && g->blocksRaycasts(); });
    return v;
}

}  // namespace engine

// Scripts add it through the component registry.
VORNIX_REGISTER_COMPONENT(engine::UIBehaviour);
