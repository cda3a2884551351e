#include "diag/MyDebug.h"

#include <algorithm>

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

float MyDebug::Scale() {
    // The layout is drawn for a 720-pixel reference; the screen's smaller side sets the scale
    // so that a portrait phone and a landscape window get the same overlay.
    int side = std::min(engine::Screen::width(), engine::Screen::height());
    return std::max(side, 1) / 720.0f;
}

void MyDebug::OnGUI() {
    if (!isShow) return;
    const float s = Scale();
    const float margin = 6 * s;  // the text keeps clear of the box's edges
    const float width = 600 * s;
    std::vector<engine::GUIContent> contents;
    std::vector<float> heights;
    engine::GUIStyle style;
    style.wordWrap = true;
    style.fixedWidth = width;
    style.fontSize = std::max(1, int(40 * s + 0.5f));
    float total = 0;
    for (size_t i = 0; i < names.size() && i < messages.size(); ++i) {
        contents.emplace_back(names[i] + " : " + messages[i]);
        heights.push_back(style.CalcHeight(contents.back(), width));
        total += heights.back();
    }
    const engine::Rect view(10 * s, 10 * s, 770 * s, std::max(600 * s, total + 2 * margin));
    ScrollPos = engine::GUI::BeginScrollView({10 * s, 10 * s, 400 * s, 400 * s}, ScrollPos, view);
    float y = view.y + margin;
    for (size_t i = 0; i < contents.size(); ++i) {
        engine::GUI::Label({view.x + margin, y, width, heights[i]}, contents[i], style);
        y += heights[i];
    }
    engine::GUI::EndScrollView();
}

}  // namespace client
