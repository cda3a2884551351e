/*
 * Turns the change counter's reading into step progress, and moves tools in and out with tweens. A
 * tool gets its finger-follow component only when its slide in has ended and has it switched off
 * before the slide out, so finger and tween do not both move it. The tween callbacks hold
 * references instead of bare pointers, because the tool or the module can be gone before a tween
 * ends.
 */
#include "repair/CleanModule.h"

#include "stage/SceneObjectFingerMove.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

// No counter gives no value rather than 0, since 0 would pass the clean check.
std::optional<float> CleanModule::MeasureFraction() {
    paint::ChangeCounter* c = m_cleanChangeCounter.get();
    if (!c) return std::nullopt;
    return Fraction(c->count(), c->total());
}

void CleanModule::MeasureUntilClean(int next, const char* word) {
    std::optional<float> f = MeasureFraction();
    if (!f) return;
    m_cleanValue = *f;
    // For example, 30 of 1000 gives 0.03 and ends the step, while 50 of 1000 is not below the
    // limit. The step is set before the word goes out, so the callback already sees the new one.
    if (*f < kCleanEnough) {
        m_step = next;
        LuaCallBack(word);
    }
}

paint::ChangeCounter* CleanModule::CounterOn(std::string_view operation, GameObject* go,
                                             bool inChildren) const {
    // A null object and an object without a counter end in the same log line.
    paint::ChangeCounter* c = !go          ? nullptr
                              : inChildren ? go->GetComponentInChildren<paint::ChangeCounter>()
                                           : go->GetComponent<paint::ChangeCounter>();
    if (!c) LogMissing(operation, "object", "ChangeCounter");
    return c;
}

GameObject* CleanModule::BringInTool(const Object* toolTemplate, std::optional<float> worldY, float delay,
                                     std::function<void()> arrived) {
    GameObject* tool = Copy(toolTemplate, ToolParent());
    Transform* t = tool->transform();
    if (worldY) {
        Vector3 p = t->position();
        t->SetPosition(Vector3(p.x, *worldY, p.z));
    }
    auto slide = tween::DOLocalMoveX(t, 0, 0.5f);
    if (delay > 0) slide->SetDelay(delay);
    // The caller has the returned tool long before this runs, so `arrived` can rely on a member
    // the result was stored in.
    slide->OnComplete(Alive([this, tool = Ref<GameObject>(tool), arrived = std::move(arrived)] {
        GameObject* go = tool.get();
        if (!go) return;
        go->AddComponent<SceneObjectFingerMove>();
        arrived();
    }));
    return tool;
}

void CleanModule::SendToolAway(GameObject* tool, float x, std::function<void()> gone) {
    if (auto* follow = tool->GetComponent<SceneObjectFingerMove>()) follow->SetEnabled(false);
    if (paint::ScreenPainter* painter = PainterIn(tool)) painter->SetEnabled(false);
    // Alive is not used here: it would skip the whole callback once the module is gone, and the
    // tool would never be destroyed. Only `gone` depends on the module, and it may be empty.
    tween::DOLocalMoveX(tool->transform(), x, 0.5f)
        ->OnComplete([self = Ref<RepairModule>(this), tool = Ref<GameObject>(tool), gone = std::move(gone)] {
            if (GameObject* go = tool.get()) Destroy(go);
            if (self && gone) gone();
        });
}

GameObject* CleanModule::CopyNamed(const Object* original, Transform* parent, const char* name) {
    GameObject* go = Copy(original, parent);
    go->SetName(name);
    return go;
}

paint::ScreenPainter* CleanModule::PainterIn(GameObject* tool) {
    return tool ? tool->GetComponentInChildren<paint::ScreenPainter>(true) : nullptr;
}

}  // namespace client
