#include "diag/MyDebug.h"

#include "engine/assets/ComponentFields.h"
#include "engine/core/Time.h"

namespace client {

VORNIX_REGISTER_COMPONENT(MyDebug);

void MyDebug::Add(const std::string& name, const std::string& message) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] != name) continue;
        if (i < messages.size()) messages[i] = message;
        return;
    }
    names.push_back(name);
    messages.push_back(message);
}

void MyDebug::OnGUI() {
    if (!isShow) return;
    ScrollPos = engine::GUI::BeginScrollView({10, 10, 400, 400}, ScrollPos, {10, 10, 770, 600});
    // The layout assumes a 720-pixel-wide reference screen.
    const int k = engine::Screen::width() / 720;
    float y = 0;
    for (size_t i = 0; i < names.size() && i < messages.size(); ++i) {
        engine::GUIContent content(names[i] + " : " + messages[i]);
        engine::GUIStyle style;
        style.wordWrap = true;
        style.fixedWidth = float(k * 600);
        style.fontSize = k * 40;
        float h = style.CalcHeight(content, float(k * 600));
        engine::GUI::Label({0, y, float(k * 600), h}, content, style);
        y += h;
    }
    engine::GUI::EndScrollView();
}

}  // namespace client
