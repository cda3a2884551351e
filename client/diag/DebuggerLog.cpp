/*
 * Turns engine log messages into rich-text entries and shows one category of them in a text
 * control. While enabled, the console listens to the engine's log event; OnLog colours a message
 * and passes it to Add, which merges it into the static lists and calls Redraw. The toggles pick
 * the category through ShowCategory, which redraws as well. The lists of a category run in
 * parallel: index i in names, messages and counts belongs to the same entry, so they must grow and
 * be emptied together.
 */
#include "diag/DebuggerLog.h"

#include "engine/assets/ComponentFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace client {

using engine::LogType;

VORNIX_REGISTER_COMPONENT(DebuggerLog, .Describe<DebuggerLog>());

namespace {
const char* kErrorColor = "<color=#A90404FF>";
const char* kWarningColor = "<color=#FFD800FF>";
const char* kCountColor = "<color=#FFFFFFFF>";
const char* kEnd = "</color>";
}  // namespace

void DebuggerLog::OnEnable() {
    if (!isShow) {
        gameObject()->SetActive(false);
        return;
    }
    // A console under a UI root lives as long as that root does.
    if (!transform()->parent()) engine::DontDestroyOnLoad(gameObject());
    // A nonzero id means the handler is already attached; attaching it twice would count each
    // message twice.
    if (!m_logHandler)
        m_logHandler = engine::Debug::logMessageReceived().Add(
            [this](const std::string& text, const std::string& st, LogType type) { OnLog(text, st, type); });
    // The button and toggle listeners stay attached across disabling, unlike the log handler, so
    // they are added once per console. A second ShowHide listener would fold and unfold the view
    // within a single click.
    if (!m_connected) {
        m_connected = true;
        if (auto* b = showHideBtn.get()) b->onClick().AddListener([this] { ShowHide(); });
        if (auto* b = clearBtn.get()) b->onClick().AddListener([] { Clear(); });
        const std::pair<engine::Ref<engine::Toggle>*, int> toggles[] = {
            {&errorTog, ERROR}, {&warningTog, WARNING}, {&otherTog, OTHER}};
        for (auto [tog, type] : toggles)
            if (auto* t = tog->get())
                t->onValueChanged().AddListener([this, type](bool on) { ShowCategory(type, on); });
    }
    if (auto* s = scrollRect.get())
        if (auto* rt = dynamic_cast<engine::RectTransform*>(s->transform())) m_scrollRect = rt->rect();
    if (auto* t = errorTog.get()) {
        // Switching off silently first makes the next call a real change, so the listener selects
        // the error category even if the toggle was already on.
        t->SetIsOnWithoutNotify(false);
        t->SetIsOn(true);
    } else {
        ShowCategory(ERROR, true);
    }
}

void DebuggerLog::Unsubscribe() {
    if (m_logHandler) engine::Debug::logMessageReceived().Remove(m_logHandler);
    m_logHandler = 0;
}

void DebuggerLog::OnDisable() {
    Unsubscribe();
}
void DebuggerLog::OnDestroy() {
    Unsubscribe();
}

void DebuggerLog::OnLog(const std::string& text, const std::string& stackTrace, LogType type) {
    if (type == LogType::Error || type == LogType::Exception) {
        // The colour tags become part of the stored name. Equal texts of one category get equal
        // tags, so Add can still match repeats by comparing whole strings.
        output = kErrorColor + text + kEnd;
        stack = kErrorColor + stackTrace + kEnd;
        Add(errorNames, errorMsgs, &errorTimes, output, stack);
    } else if (type == LogType::Warning) {
        output = kWarningColor + text + kEnd;
        stack = kWarningColor + stackTrace + kEnd;
        Add(warningNames, warningMsgs, &warningTimes, output, stack);
    }
}

void DebuggerLog::Add(std::vector<std::string>& names, std::vector<std::string>& msgs,
                      std::vector<uint32_t>* times, const std::string& name, const std::string& msg) {
    bool found = false;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] != name) continue;
        // A repeat keeps its place in the list but takes the newest stack trace. The same error
        // logged three times gives one entry with count 3 and the third trace.
        msgs[i] = msg;
        if (times && i < times->size()) ++(*times)[i];
        found = true;
        break;
    }
    if (!found) {
        names.push_back(name);
        msgs.push_back(msg);
        if (times) times->push_back(1);
    }
    // Redraws the selected category, which need not be the one that just received the entry.
    Redraw();
}

void DebuggerLog::Redraw() {
    const std::vector<std::string>* names = &errorNames;
    const std::vector<std::string>* msgs = &errorMsgs;
    const std::vector<uint32_t>* times = &errorTimes;
    std::string text = "Error\n";
    if (_msgType == WARNING)
        names = &warningNames, msgs = &warningMsgs, times = &warningTimes, text = "Warning\n";
    if (_msgType == OTHER) names = &otherNames, msgs = &otherMsgs, times = nullptr, text = "Other\n";
    // Bounded by both lists, since msgs is indexed with the position in names.
    for (size_t i = 0; i < names->size() && i < msgs->size(); ++i) {
        text += (*names)[i] + " : " + (*msgs)[i];
        // Without a times list the count is 0 and the counter is left out. An entry "A" with
        // message "B" and count 2 reads "A : B2", with the 2 in white, followed by an empty line.
        uint32_t count = times && i < times->size() ? (*times)[i] : 0;
        if (count != 0) text += kCountColor + std::to_string(count) + kEnd + "\n";
        text += "\n";
    }
    if (auto* t = scrollText.get()) t->SetText(text);
}

void DebuggerLog::ShowCategory(int type, bool on) {
    // Changing category can also report the toggle being switched off; that event is ignored so
    // that it cannot undo the new selection.
    if (!on) return;
    _msgType = type;
    Redraw();
}

void DebuggerLog::ShowHide() {
    auto* s = scrollRect.get();
    auto* rt = s ? dynamic_cast<engine::RectTransform*>(s->transform()) : nullptr;
    if (!rt) return;
    // The current height serves as the fold state, so no separate flag has to be kept in step with
    // the layout.
    bool fold = rt->rect().height > 0;
    if (fold) {
        engine::Vector2 size = rt->sizeDelta();
        // Takes the whole current height off the size delta: with a delta of 0 and a height of 400
        // it becomes -400. The width is kept.
        rt->SetSizeDelta({size.x, size.y - rt->rect().height});
    } else {
        rt->SetOffsetMin({0, 0});
        rt->SetOffsetMax({0, 0});
    }
    if (auto* b = showHideBtn.get())
        if (auto* img = b->GetComponent<engine::Image>())
            img->SetColor(engine::Color(1, 1, 1, fold ? 0.5f : 1.0f));
    for (auto* tog : {errorTog.get(), warningTog.get(), otherTog.get()})
        if (tog) tog->gameObject()->SetActive(!fold);
    if (auto* b = clearBtn.get()) b->gameObject()->SetActive(!fold);
}

void DebuggerLog::Clear() {
    errorNames.clear();
    errorMsgs.clear();
    errorTimes.clear();
    warningNames.clear();
    warningMsgs.clear();
    warningTimes.clear();
    otherNames.clear();
    otherMsgs.clear();
}

}  // namespace client
