// The on-screen console built from UI controls: it collects the engine's errors and
// warnings, collapses repeats with a counter, shows one category at a time in a scroll view
// and folds away with its show/hide button. The stores are shared by every console and
// survive scene loads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace client {

class DebuggerLog : public engine::MonoBehaviour {
public:
    template <class M>
    static void Describe(M& m) {
        m.Field("scrollRect", &DebuggerLog::scrollRect)
            .Field("scrollText", &DebuggerLog::scrollText)
            .Field("showHideBtn", &DebuggerLog::showHideBtn)
            .Field("clearBtn", &DebuggerLog::clearBtn)
            .Field("errorTog", &DebuggerLog::errorTog)
            .Field("warningTog", &DebuggerLog::warningTog)
            .Field("otherTog", &DebuggerLog::otherTog)
            .StaticProperty(
                "isShow", [] { return isShow; }, [](bool v) { isShow = v; })
            .Constant("ERROR", ERROR)
            .Constant("WARNING", WARNING)
            .Constant("OTHER", OTHER)
            .Property("msgType", &DebuggerLog::msgType)
            .Static("EntryCount", [](int category) {
                return int(category == ERROR     ? errorNames.size()
                           : category == WARNING ? warningNames.size()
                                                 : otherNames.size());
            });
    }

    static constexpr int ERROR = 0, WARNING = 1, OTHER = 2;

    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::Text> scrollText;
    engine::Ref<engine::Button> showHideBtn, clearBtn;
    engine::Ref<engine::Toggle> errorTog, warningTog, otherTog;

    // When false, a console switches its object off whenever it is switched on.
    static inline bool isShow = true;

    static inline std::vector<std::string> errorNames, errorMsgs;
    static inline std::vector<uint32_t> errorTimes;
    static inline std::vector<std::string> warningNames, warningMsgs;
    static inline std::vector<uint32_t> warningTimes;
    static inline std::vector<std::string> otherNames, otherMsgs;

    // The last log text and stack trace received, coloured.
    std::string output, stack;
    int msgType() const { return _msgType; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnLog(const std::string& text, const std::string& stackTrace, engine::LogType type);
    void Add(std::vector<std::string>& names, std::vector<std::string>& msgs, std::vector<uint32_t>* times,
             const std::string& name, const std::string& msg);
    void Redraw();
    void ShowCategory(int type, bool on);
    void ShowHide();
    static void Clear();
    void Unsubscribe();

    int _msgType = ERROR;
    int m_logHandler = 0;
    bool m_connected = false;
    engine::Rect m_scrollRect;
};

}  // namespace client
