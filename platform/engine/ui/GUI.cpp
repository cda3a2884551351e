/*
 * Builds the overlay's draw list afresh on each pass from the calls registered behaviours make.
 * RunPass empties the shared state and calls OnGUI on the active ones; Label and the scroll view
 * calls append commands in call order. Open scroll views form a stack whose top frame gives the
 * origin and clip for what is drawn next, so begin and end calls must nest. Behaviours join in
 * OnEnable, which also hooks the pass into the player loop the first time.
 */
#include "engine/ui/GUI.h"

#include <algorithm>
#include <exception>

#include "engine/core/Debug.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextGenerator.h"

namespace engine {

// Multiplied into the text colour of later labels. RunPass sets it back to white before the first
// behaviour, not between behaviours, so a change made in one OnGUI carries into the next.
Color GUI::color = Color::white();

namespace {
struct ScrollFrame {
    Rect position;   // on screen
    Vector2 offset;  // screen position of the content's origin
    // Already cut by the enclosing views' clips, so the top frame alone decides what is visible.
    Rect clip;
};
struct GUIState {
    std::vector<Ref<GUIBehaviour>> behaviours;
    std::vector<GUIDrawCommand> commands;
    std::vector<ScrollFrame> scrolls;
    bool hooked = false;
};
// Never deleted, so it stays valid for calls made while static objects are being destroyed.
GUIState& GuiState() {
    static auto* s = new GUIState();
    return *s;
}

TextGenerationSettings Settings(const GUIStyle& style, Vector2 extents, bool wrap) {
    TextGenerationSettings s;
    s.font = style.font;
    s.fontSize = style.effectiveFontSize();
    s.color = style.textColor * GUI::color;
    s.richText = style.richText;
    s.fontStyle = style.fontStyle;
    s.textAnchor = style.alignment;
    s.horizontalOverflow = wrap ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.generationExtents = extents;
    s.pivot = Vector2(0, 1);  // top-left
    return s;
}

// Rectangles that do not meet give a zero size, not a negative one: x ranges 0 to 10 and 20 to 30
// give x0 = 20, x1 = 10 and width 0.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

void EnsureHook() {
    GUIState& s = GuiState();
    // The flag stays set through a reset, which only empties the lists; without it each enabled
    // behaviour would add another pass per frame.
    if (s.hooked) return;
    s.hooked = true;
    PlayerLoop::AddHook(LoopPhase::Render, 100, [] { GUI::RunPass(); });
    PlayerLoop::onReset().Add([] {
        GuiState().behaviours.clear();
        GuiState().commands.clear();
        GuiState().scrolls.clear();
    });
}
}  // namespace

float GUIStyle::CalcHeight(const GUIContent& content, float width) const {
    float w = fixedWidth > 0 ? fixedWidth : width;
    float inner = std::max(0.0f, w - float(padding.horizontal()));
    TextGenerator gen;
    // An empty text is one line high.
    float h = gen.GetPreferredHeight(content.text.empty() ? std::string(" ") : content.text,
                                     Settings(*this, Vector2(inner, 0), wordWrap));
    return h + float(padding.vertical());
}

Vector2 GUIStyle::CalcSize(const GUIContent& content) const {
    TextGenerator gen;
    // Wrapping is off here whatever wordWrap says, as the size is that of one line.
    TextGenerationSettings s = Settings(*this, Vector2(0, 0), false);
    float w = gen.GetPreferredWidth(content.text, s);
    float h = gen.GetPreferredHeight(content.text.empty() ? std::string(" ") : content.text, s);
    return Vector2(w + float(padding.horizontal()), h + float(padding.vertical()));
}

void GUI::Label(Rect position, const std::string& text) {
    Label(position, GUIContent(text), GUIStyle());
}

void GUI::Label(Rect position, const GUIContent& content, const GUIStyle& style) {
    GUIState& s = GuiState();
    if (style.fixedWidth > 0) position.width = style.fixedWidth;
    if (style.fixedHeight > 0) position.height = style.fixedHeight;
    Vector2 origin(0, 0);
    Rect clip(0, 0, float(Screen::width()), float(Screen::height()));
    if (!s.scrolls.empty()) {
        origin = s.scrolls.back().offset;
        clip = s.scrolls.back().clip;
    }
    GUIDrawCommand cmd;
    cmd.kind = GUIDrawCommand::Kind::Label;
    cmd.rect = Rect(position.x + origin.x, position.y + origin.y, position.width, position.height);
    cmd.clip = Intersect(cmd.rect, clip);
    cmd.text = content.text;
    cmd.font = style.font ? style.font : Font::GetDefault();
    Rect inner(cmd.rect.x + float(style.padding.left), cmd.rect.y + float(style.padding.top),
               std::max(0.0f, cmd.rect.width - float(style.padding.horizontal())),
               std::max(0.0f, cmd.rect.height - float(style.padding.vertical())));
    TextGenerator gen;
    gen.Populate(content.text, Settings(style, inner.size(), style.wordWrap));
    cmd.vertices = gen.verts();
    // With inner.y at 100, a vertex 12 below the generator's top edge has y = -12 and lands at 100
    // - (-12) = 112.
    for (UIVertex& v : cmd.vertices) {
        v.position.x += inner.x;
        v.position.y = inner.y - v.position.y;  // generator y up from the top edge -> screen y down
    }
    s.commands.push_back(std::move(cmd));
}

// The scroll position is not kept between passes: the caller stores the returned value and passes
// it in next time.
Vector2 GUI::BeginScrollView(Rect position, Vector2 scroll, Rect viewRect) {
    GUIState& s = GuiState();
    Vector2 parentOrigin = s.scrolls.empty() ? Vector2(0, 0) : s.scrolls.back().offset;
    Rect parentClip = s.scrolls.empty() ? Rect(0, 0, float(Screen::width()), float(Screen::height()))
                                        : s.scrolls.back().clip;
    Rect screenPos(position.x + parentOrigin.x, position.y + parentOrigin.y, position.width, position.height);
    // The mouse wheel over the view scrolls it (screen y is up for input, down here).
    Vector2 mouse = Vector2(Input::mousePosition());
    // On a screen 1080 high, an input y of 1000 becomes 80 from the top.
    Vector2 guiMouse(mouse.x, float(Screen::height()) - mouse.y);
    if (screenPos.Contains(guiMouse)) scroll.y -= Input::mouseScrollDelta().y * 20.0f;
    float maxX = std::max(0.0f, viewRect.width - position.width);
    float maxY = std::max(0.0f, viewRect.height - position.height);
    // std::clamp hands a NaN back unchanged, so values that are not finite become 0 first.
    scroll.x = std::clamp(std::isfinite(scroll.x) ? scroll.x : 0.0f, 0.0f, maxX);
    scroll.y = std::clamp(std::isfinite(scroll.y) ? scroll.y : 0.0f, 0.0f, maxY);
    ScrollFrame f;
    f.position = screenPos;
    f.clip = Intersect(screenPos, parentClip);
    // Scrolled by 30, a view at screen y 100 whose viewRect starts at 0 gets offset 70, so content
    // at y 30 lands on the view's top edge.
    f.offset = Vector2(screenPos.x - viewRect.x - scroll.x, screenPos.y - viewRect.y - scroll.y);
    s.scrolls.push_back(f);
    GUIDrawCommand cmd;
    cmd.kind = GUIDrawCommand::Kind::ScrollViewBegin;
    cmd.rect = screenPos;
    cmd.clip = f.clip;
    s.commands.push_back(std::move(cmd));
    return scroll;
}

void GUI::EndScrollView() {
    GUIState& s = GuiState();
    if (s.scrolls.empty()) {
        Debug::LogError("GUI.EndScrollView: no scroll view is open.");
        return;
    }
    GUIDrawCommand cmd;
    cmd.kind = GUIDrawCommand::Kind::ScrollViewEnd;
    cmd.rect = s.scrolls.back().position;
    cmd.clip = s.scrolls.back().clip;
    s.scrolls.pop_back();
    s.commands.push_back(std::move(cmd));
}

const std::vector<GUIDrawCommand>& GUI::drawList() {
    return GuiState().commands;
}

void GUI::RunPass() {
    GUIState& s = GuiState();
    s.commands.clear();
    s.scrolls.clear();
    color = Color::white();
    std::erase_if(s.behaviours, [](const Ref<GUIBehaviour>& r) { return !r.get(); });
    // Runs over a copy, since OnGUI may enable or disable behaviours and so change the list. One
    // enabled during the pass first draws in the next; one destroyed or disabled meanwhile is
    // skipped by the check below.
    for (auto& r : std::vector<Ref<GUIBehaviour>>(s.behaviours)) {
        GUIBehaviour* b = r.get();
        if (!b || !b->isActiveAndEnabled()) continue;
        size_t depth = s.scrolls.size();
        // An exception ends this behaviour's OnGUI alone: it is logged, the commands already
        // issued stay and the next behaviour runs.
        try {
            b->OnGUI();
        } catch (const std::exception& e) {
            Debug::LogException(e.what());
        }
        while (s.scrolls.size() > depth) EndScrollView();  // a pass never leaks open views
    }
}

GUIBehaviour::~GUIBehaviour() = default;

void GUIBehaviour::OnEnable() {
    EnsureHook();
    auto& v = GuiState().behaviours;
    // A second entry would draw the behaviour twice per pass.
    for (auto& r : v)
        if (r.get() == this) return;
    v.emplace_back(this);
}

void GUIBehaviour::OnDisable() {
    std::erase_if(GuiState().behaviours,
                  [this](const Ref<GUIBehaviour>& r) { return !r.get() || r.get() == this; });
}

}  // namespace engine
