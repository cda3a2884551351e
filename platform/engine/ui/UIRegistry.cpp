/*
 * Keeps a list of graphics per canvas and two queues of pending work, all in one process-wide
 * State. Rebuild requests collect in the queues until PerformUpdate drains them: first the layout
 * queue, outermost rectangles first, then the graphic queue, where dirty meshes are rebuilt.
 * Nothing here takes a lock, so calls must not overlap between threads.
 */
#include "engine/ui/UIRegistry.h"

#include <algorithm>
#include <unordered_map>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace engine {

namespace {
struct State {
    std::unordered_map<const Canvas*, std::vector<Graphic*>> graphics;
    std::vector<Ref<Graphic>> graphicQueue;
    std::vector<Ref<RectTransform>> layoutQueue;
    bool performing = false;
};
// Allocated once and never freed, so it can still be used by objects destroyed during program
// exit.
State& Registry() {
    static auto* s = new State();
    return *s;
}
const std::vector<Graphic*> kEmpty;
}  // namespace

void UIRegistry::RegisterGraphic(Canvas* c, Graphic* g) {
    auto& v = Registry().graphics[c];
    if (std::find(v.begin(), v.end(), g) == v.end()) v.push_back(g);
}

void UIRegistry::UnregisterCanvas(const Canvas* c) {
    Registry().graphics.erase(c);
}

void UIRegistry::UnregisterGraphic(const Canvas* c, Graphic* g) {
    auto it = Registry().graphics.find(c);
    if (it == Registry().graphics.end()) return;
    auto& v = it->second;
    auto pos = std::find(v.begin(), v.end(), g);
    if (pos != v.end()) {
        *pos = v.back();  // order does not matter: ray casts sort by draw order
        v.pop_back();
    }
    // An emptied list is removed, which ends the life of a reference GetGraphicsForCanvas returned
    // for it.
    if (v.empty()) Registry().graphics.erase(it);
}

const std::vector<Graphic*>& UIRegistry::GetGraphicsForCanvas(const Canvas* c) {
    auto it = Registry().graphics.find(c);
    return it == Registry().graphics.end() ? kEmpty : it->second;
}

void UIRegistry::QueueGraphicRebuild(Graphic* g) {
    // The flag on the graphic prevents duplicates without a search of the queue.
    if (!g || g->m_queued) return;
    g->m_queued = true;
    Registry().graphicQueue.push_back(Ref<Graphic>(g));
}

void UIRegistry::QueueLayoutRebuild(RectTransform* rt) {
    if (!rt) return;
    for (auto& r : Registry().layoutQueue)
        if (r.get() == rt) return;
    Registry().layoutQueue.push_back(Ref<RectTransform>(rt));
}

bool UIRegistry::isPerformingUpdate() {
    return Registry().performing;
}

void UIRegistry::PerformUpdate() {
    State& s = Registry();
    if (s.performing) return;
    s.performing = true;
    // Layout: outermost first, so children are laid out in their final parents.
    for (int pass = 0; pass < 4 && !s.layoutQueue.empty(); ++pass) {
        // Swapping the queue out lets a rebuild queue further layouts, which the next pass
        // handles.
        std::vector<Ref<RectTransform>> q;
        q.swap(s.layoutQueue);
        auto depthOf = [](RectTransform* t) {
            // A root has depth 0, its grandchild 2.
            int d = 0;
            for (Transform* p = t ? t->parent() : nullptr; p; p = p->parent()) ++d;
            return d;
        };
        std::stable_sort(q.begin(), q.end(), [&](const Ref<RectTransform>& a, const Ref<RectTransform>& b) {
            return depthOf(a.get()) < depthOf(b.get());
        });
        for (auto& r : q)
            if (RectTransform* rt = r.get()) LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
    }
    // Whatever is left after four passes is dropped, which bounds layouts that keep requeueing
    // each other.
    s.layoutQueue.clear();
    std::vector<Ref<Graphic>> q;
    q.swap(s.graphicQueue);
    for (auto& r : q) {
        Graphic* g = r.get();
        if (!g) continue;
        // Cleared before the work, so a request made from here on enters the fresh queue for the
        // next update.
        g->m_queued = false;
        g->UpdateTween();
        if (g->m_verticesDirty && g->isActiveAndEnabled() && g->canvas()) g->Rebuild();
    }
    s.performing = false;
}

void UIRegistry::Clear() {
    Registry().graphics.clear();
    Registry().graphicQueue.clear();
    Registry().layoutQueue.clear();
    Registry().performing = false;
}

}  // namespace engine
