/*
 * Brings in a wiping tool, measures the cleaning, then sends the tool away and replaces what the
 * screen holds. Update reaches UpdateClean through kSteps only in CLEAN_STEP: the START_STEP entry
 * is null and END_STEP lies past the table's two entries.
 */
#include "repair/ScreenCleanModule.h"

#include "engine/assets/ComponentFields.h"
#include "repair/LuaModule.h"

namespace client {

using namespace engine;

ScreenCleanModule::~ScreenCleanModule() = default;

void ScreenCleanModule::Awake() {
    m_phoneScreen = transform()->Find("Phone_screen");
}

void ScreenCleanModule::OnDestroy() {
    DestroyCopy(m_cleanPainter);
}

void ScreenCleanModule::ReadyCleanPainter(const std::string& painterPath) {
    Transform* screen = m_phoneScreen.get();
    if (!screen) return LogMissing("ReadyCleanPainter", "child", "Phone_screen");
    paint::ChangeCounter* counter = CounterOn("ReadyCleanPainter", screen->gameObject(), true);
    Object* toolTemplate = counter ? Template("ReadyCleanPainter", painterPath) : nullptr;
    if (!toolTemplate) return;
    m_cleanChangeCounter = counter;
    // The callback reads m_cleanScreenPainter when it runs, so it has to come after the
    // assignments below for the painter to be switched on.
    GameObject* wiper = BringInTool(toolTemplate, 0.58f, 0, [this] {
        m_cleanValue = 0;
        m_step = CLEAN_STEP;
        if (paint::ScreenPainter* p = m_cleanScreenPainter.get()) p->SetEnabled(true);
    });
    m_cleanPainter = wiper;
    m_cleanScreenPainter = PainterIn(wiper);
}

void ScreenCleanModule::UpdateClean() {
    MeasureUntilClean(END_STEP, "CleanOK");
}

// The tool is forgotten as it leaves, so a second call (during the slide or after it) finds
// no tool and does nothing.
void ScreenCleanModule::ScreenCleanEnd(const std::string& cleanScreenPath) {
    GameObject* tool = m_cleanPainter.get();
    if (!tool) return;
    Transform* screen = m_phoneScreen.get();
    if (!screen) return LogMissing("ScreenCleanEnd", "child", "Phone_screen");
    Object* clean = Template("ScreenCleanEnd", cleanScreenPath);
    if (!clean) return;
    // A missing screen or template returns before this reset, so the tool is kept and the call can
    // be repeated.
    m_cleanPainter.Reset();
    // The template is held as a reference and the screen fetched again, because either may be gone
    // once the tool has left; then nothing is swapped and no "CleanEnd" is sent.
    SendToolAway(tool, -10, [this, clean = Ref<Object>(clean)] {
        Transform* screen = m_phoneScreen.get();
        if (!screen || !clean) return;
        // Only the first child makes way for the copy, so the old screen content has to be child
        // 0.
        if (screen->childCount() > 0) Destroy(screen->GetChild(0)->gameObject());
        CopyNamed(clean.get(), screen, "cleanscreen");
        LuaCallBack("CleanEnd");
    });
}

VORNIX_REGISTER_COMPONENT(ScreenCleanModule, .Field("m_step", &ScreenCleanModule::m_step));
VORNIX_LUA_MODULE(ScreenCleanModule);

}  // namespace client
