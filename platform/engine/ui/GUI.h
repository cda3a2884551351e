// The immediate-mode GUI for overlays (diagnostics). Behaviours derived from GUIBehaviour
// get OnGUI once per frame, after the canvases are rebuilt; the calls they make (labels,
// scroll views) are laid out at once into a draw list in screen pixels with the origin at
// the top-left corner, y down, which the renderer draws over everything.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UITypes.h"
#include "engine/ui/UIVertex.h"

namespace engine {

class Font;

struct GUIContent {
    std::string text;
    GUIContent() = default;
    GUIContent(std::string t) : text(std::move(t)) {}
};

class GUIStyle {
public:
    static constexpr int kDefaultFontSize = 13;
    int fontSize = 0;  // 0: the default size
    bool wordWrap = false;
    float fixedWidth = 0;   // 0: the width given to the call
    float fixedHeight = 0;  // 0: the height given to the call
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    FontStyle fontStyle = FontStyle::Normal;
    Color textColor = Color::white();
    RectOffset padding;
    Font* font = nullptr;  // null: the default font

    // Height of the content laid out at `width` (wrapping when wordWrap is set).
    float CalcHeight(const GUIContent& content, float width) const;
    // Width and height of the content on one line.
    Vector2 CalcSize(const GUIContent& content) const;
    int effectiveFontSize() const { return fontSize > 0 ? fontSize : kDefaultFontSize; }
};

struct GUIDrawCommand {
    enum class Kind { Label, ScrollViewBegin, ScrollViewEnd } kind = Kind::Label;
    Rect rect;  // screen rectangle (top-left origin)
    Rect clip;  // visible part
    std::string text;
    std::vector<UIVertex> vertices;  // glyph quads in screen pixels (top-left origin, y down)
    Font* font = nullptr;
};

class GUI {
public:
    static void Label(Rect position, const std::string& text);
    static void Label(Rect position, const GUIContent& content, const GUIStyle& style);
    static void Label(Rect position, const std::string& text, const GUIStyle& style) {
        Label(position, GUIContent(text), style);
    }
    // Opens a scroll view over `viewRect` shown in `position`; returns the scroll position
    // (changed by the mouse wheel over the view, clamped to the content).
    static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect);
    static void EndScrollView();

    static Color color;
    // The commands of the last GUI pass.
    static const std::vector<GUIDrawCommand>& drawList();
    // Runs one GUI pass now (the frame loop does so each frame).
    static void RunPass();
};

// A behaviour with an immediate-mode GUI callback.
class GUIBehaviour : public MonoBehaviour {
public:
    GUIBehaviour() = default;
    GUIBehaviour(const GUIBehaviour& o) : MonoBehaviour(o) {}
    ~GUIBehaviour() override;

protected:
    virtual void OnGUI() = 0;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class GUI;
};

}  // namespace engine
