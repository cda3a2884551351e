/*
 * Lays out a UTF-8 string as glyph quads, line and character infos and extents, all in pixels
 * relative to the pivot. Populate returns the cached result for equal input; otherwise Parse turns
 * the text into styled items, and Layout measures them, breaks lines, checks the fit and, on
 * request, emits vertices. Best fit repeats Parse and Layout without emitting to search for the
 * largest fitting size, then runs both once more to commit. The steps address items by index, so
 * Parse must come before Layout. The preferred sizes are read from the extents of a Populate with
 * relaxed overflow.
 */
#include "engine/ui/TextGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/Font.h"
#include "text/Utf8.h"

namespace engine {

namespace {

enum class TagType { Bold, Italic, Color, Size };

// A candidate tag in the text. The color and size are meaningful only for an opening tag of that
// type.
struct TagToken {
    size_t start, end;  // [start, end) in code points, '<' to '>' inclusive
    TagType type;
    bool closing;
    Color color;
    int size = 0;
};

// Takes '#' and 3, 4, 6 or 8 hex digits; without alpha digits the colour is opaque. On failure out
// is left untouched.
bool ParseHexColor(std::string_view v, Color& out) {
    if (v.empty() || v[0] != '#') return false;
    v.remove_prefix(1);
    auto hex = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    // All digits are checked first, so the helpers below never compute with the -1 of a bad one.
    for (char ch : v)
        if (hex(ch) < 0) return false;
    auto byte = [&](size_t i) { return float(hex(v[i]) * 16 + hex(v[i + 1])) / 255.0f; };
    // Times 17 doubles the digit: '8' becomes 136, the same as "88".
    auto nib = [&](size_t i) { return float(hex(v[i]) * 17) / 255.0f; };
    switch (v.size()) {
        case 3:
            out = Color(nib(0), nib(1), nib(2), 1);
            return true;
        case 4:
            out = Color(nib(0), nib(1), nib(2), nib(3));
            return true;
        case 6:
            out = Color(byte(0), byte(2), byte(4), 1);
            return true;
        case 8:
            out = Color(byte(0), byte(2), byte(4), byte(6));
            return true;
        default:
            return false;
    }
}

// Names match exactly and in lower case; with "Red" the lookup fails and the tag stays in the text
// as ordinary characters.
bool ParseNamedColor(std::string_view v, Color& out) {
    struct Named {
        const char* name;
        Color c;
    };
    static const Named kNames[] = {
        {"black", {0, 0, 0, 1}},
        {"white", {1, 1, 1, 1}},
        {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},
        {"lime", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 1, 0, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"aqua", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"fuchsia", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"orange", {1, 0.647f, 0, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},
        {"brown", {0.647f, 0.165f, 0.165f, 1}},
        {"navy", {0, 0, 0.5f, 1}},
        {"teal", {0, 0.5f, 0.5f, 1}},
        {"olive", {0.5f, 0.5f, 0, 1}},
        {"maroon", {0.5f, 0, 0, 1}},
        {"silver", {0.75f, 0.75f, 0.75f, 1}},
        {"darkblue", {0, 0, 0.627f, 1}},
        {"lightblue", {0.678f, 0.847f, 0.902f, 1}},
    };
    for (const Named& n : kNames)
        if (v == n.name) {
            out = n.c;
            return true;
        }
    return false;
}

// Classifies the text between '<' and '>' as a tag, or not.
bool ClassifyTag(std::string_view body, TagToken& t) {
    // On a false result t may be partly filled, so the caller must drop it.
    t.closing = !body.empty() && body[0] == '/';
    if (t.closing) body.remove_prefix(1);
    // The comma stores the type and still returns true; returning the assignment alone would not
    // work, as Bold has the value 0.
    if (body == "b") return t.type = TagType::Bold, true;
    if (body == "i") return t.type = TagType::Italic, true;
    if (t.closing) {
        if (body == "color") return t.type = TagType::Color, true;
        if (body == "size") return t.type = TagType::Size, true;
        return false;
    }
    if (body.starts_with("color=")) {
        std::string_view v = body.substr(6);
        // Quotes are removed only as a matching pair. The length check keeps a lone quote from
        // serving as both ends.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        t.type = TagType::Color;
        return ParseHexColor(v, t.color) || ParseNamedColor(v, t.color);
    }
    if (body.starts_with("size=")) {
        std::string_view v = body.substr(5);
        // At most four digits, so n stays below 10000 and cannot overflow.
        if (v.empty() || v.size() > 4) return false;
        int n = 0;
        for (char ch : v) {
            if (ch < '0' || ch > '9') return false;
            n = n * 10 + (ch - '0');
        }
        if (n <= 0) return false;
        t.type = TagType::Size;
        t.size = n;
        return true;
    }
    return false;
}

// Characters a line may break at and that draw nothing, among them the ideographic space U+3000.
bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000 || c == 0xa0;
}
// Control codes, the zero-width space U+200B and the byte order mark U+FEFF; they get no glyph and
// no advance.
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x200b || c == 0xfeff;
}

}  // namespace

// Makes exactly one item per code point, the characters of tags included, so item indices are also
// positions in the decoded text. basePx is the pixel size of text outside size tags.
void TextGenerator::Parse(std::string_view text, const TextGenerationSettings& s, int basePx) {
    // Kept per thread so that repeated parsing, as in the best-fit search, reuses the memory.
    static thread_local std::u32string cps;
    utf8::Decode(text, cps);
    m_items.clear();
    m_items.reserve(cps.size());
    Color32 baseColor = ToColor32(s.color);

    // Tags: an opening tag counts only with its matching closing tag, properly nested.
    std::vector<TagToken> valid;
    if (s.richText) {
        std::vector<TagToken> stack;
        for (size_t i = 0; i < cps.size(); ++i) {
            if (cps[i] != '<') continue;
            size_t j = i + 1;
            std::string body;
            bool ok = false;
            // The limit keeps a lone '<' from scanning the whole text; the closing '>' must come
            // within 63 characters.
            for (; j < cps.size() && j - i < 64; ++j) {
                if (cps[j] == '>') {
                    ok = true;
                    break;
                }
                // A second '<' ends the attempt, and the outer loop then tries that one as a
                // start. Stopping at non-ASCII characters keeps the cast to char below lossless.
                if (cps[j] == '<' || cps[j] > 0x7e) break;
                body.push_back(char(cps[j]));
            }
            if (!ok) continue;
            TagToken t{i, j + 1, TagType::Bold, false, {}, 0};
            if (!ClassifyTag(body, t)) continue;
            if (!t.closing) {
                stack.push_back(t);
            } else if (!stack.empty() && stack.back().type == t.type) {
                // Only the innermost open tag can be closed. In "<b><i>x</b>" the closing tag
                // meets the open italic, so no pair forms and the whole string is shown as text.
                valid.push_back(stack.back());
                valid.push_back(t);
                stack.pop_back();
            } else {
                continue;  // a stray closing tag is text
            }
            i = j;
        }
        // Pairs are stored as they close, inner before outer, while the walk below needs them in
        // text order.
        std::sort(valid.begin(), valid.end(),
                  [](const TagToken& a, const TagToken& b) { return a.start < b.start; });
    }

    struct StyleState {
        Color32 color;
        bool bold, italic;
        int size;
    };
    bool baseBold = s.fontStyle == FontStyle::Bold || s.fontStyle == FontStyle::BoldAndItalic;
    bool baseItalic = s.fontStyle == FontStyle::Italic || s.fontStyle == FontStyle::BoldAndItalic;
    // The bottom entry is the label's own style. An opening tag pushes a changed copy of the top,
    // so nested tags add up, and a closing tag returns to the style before.
    std::vector<StyleState> styles{{baseColor, baseBold, baseItalic, basePx}};
    size_t v = 0;
    float scale = s.scaleFactor;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (v < valid.size() && valid[v].start == i) {
            const TagToken& t = valid[v++];
            if (t.closing) {
                if (styles.size() > 1) styles.pop_back();
            } else {
                StyleState st = styles.back();
                switch (t.type) {
                    case TagType::Bold:
                        st.bold = true;
                        break;
                    case TagType::Italic:
                        st.italic = true;
                        break;
                    case TagType::Color: {
                        Color c = t.color;
                        // The tag replaces the label's colour but its alpha is multiplied in, so
                        // fading the label also fades coloured words: 0.5 in the tag and 0.5 on
                        // the label give 0.25.
                        c.a *= s.color.a;
                        st.color = ToColor32(c);
                        break;
                    }
                    case TagType::Size:
                        // Tag sizes are scaled like the font size, so 20 at a scale of 1.5 is 30
                        // pixels. They do not depend on basePx and therefore stay fixed during a
                        // best-fit search.
                        st.size = std::clamp(int(std::lround(t.size * scale)), 1, 512);
                        break;
                }
                styles.push_back(st);
            }
            // Tag characters stay as marked items to keep the indices aligned with the text; later
            // steps give them no width and no glyph.
            for (size_t k = t.start; k < t.end; ++k) {
                const StyleState& st = styles.back();
                m_items.push_back({cps[k], st.color, FontStyle::Normal, st.size, true});
            }
            // The loop's increment then lands on the first character after the tag.
            i = t.end - 1;
            continue;
        }
        const StyleState& st = styles.back();
        FontStyle fs = st.bold ? (st.italic ? FontStyle::BoldAndItalic : FontStyle::Bold)
                               : (st.italic ? FontStyle::Italic : FontStyle::Normal);
        m_items.push_back({cps[i], st.color, fs, st.size, false});
    }
}

// Working state handed from step to step within one Layout call. The references point to
// per-thread buffers, so a pass must not outlive its call, and a nested Layout on the same thread
// would overwrite them.
struct TextGenerator::LayoutPass {
    struct Line {
        size_t start, end;  // items [start, end)
        float width;
    };
    const TextGenerationSettings& s;
    Font* font;
    float W, H;  // the generation extents in pixels
    bool wrap;
    // Per item: the advance (kerning with the previous visible character of the same size
    // included) and the glyph; per line: its items and its metrics. Reused between calls.
    std::vector<float>& adv;
    std::vector<GlyphInfo>& glyphs;
    std::vector<Line>& lines;
    std::vector<FontMetrics>& lineMetrics;
    float spacing = 1.0f;
    size_t keep = 0;  // the lines shown (fewer than all when truncated)
    float blockH = 0;
};

bool TextGenerator::Layout(const TextGenerationSettings& s, int basePx, bool commit, bool& fits) {
    static thread_local std::vector<float> adv;
    static thread_local std::vector<GlyphInfo> glyphs;
    static thread_local std::vector<LayoutPass::Line> lines;
    static thread_local std::vector<FontMetrics> lineMetrics;
    const float scale = s.scaleFactor;
    // Negative extents count as 0. The initializers have to keep the order in which the fields are
    // declared.
    LayoutPass p{.s = s,
                 .font = s.font ? s.font : Font::GetDefault(),
                 .W = std::max(0.0f, s.generationExtents.x * scale),
                 .H = std::max(0.0f, s.generationExtents.y * scale),
                 .wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap,
                 .adv = adv,
                 .glyphs = glyphs,
                 .lines = lines,
                 .lineMetrics = lineMetrics};
    MeasureGlyphs(p);
    BreakLines(p);
    fits = MeasureBlock(p, basePx);
    // The size search needs only the fit, so without commit the vertices, lines and extents are
    // left alone.
    if (commit) Emit(p);
    return true;
}

void TextGenerator::MeasureGlyphs(LayoutPass& p) const {
    Font* font = p.font;
    const size_t n = m_items.size();
    std::vector<float>& adv = p.adv;
    std::vector<GlyphInfo>& glyphs = p.glyphs;
    // Entries start at zero, and tags, newlines and control characters keep that, so the later
    // sums need no special case for them.
    adv.assign(n, 0.0f);
    glyphs.assign(n, GlyphInfo{});
    char32_t prev = 0;
    int prevSize = 0;
    for (size_t i = 0; i < n; ++i) {
        const Item& it = m_items[i];
        if (it.tag || it.cp == '\n') {
            // Forgetting the previous character stops kerning across a tag or a line break.
            prev = 0;
            continue;
        }
        // prev is kept here, so the two characters around an invisible one still count as
        // neighbours for kerning.
        if (IsControl(it.cp)) continue;
        char32_t cp = it.cp == '\t' ? char32_t(' ') : it.cp;
        glyphs[i] = font->GetGlyph(cp, it.size, it.style);
        float a = glyphs[i].advance;
        if (it.cp == '\t') a *= 4;
        if (prev && prevSize == it.size) a += font->GetKerning(prev, cp, it.size);
        adv[i] = a;
        prev = cp;
        prevSize = it.size;
    }
}

// Breaks at newlines and, when wrapping, at the last space before the limit (inside a word
// longer than a line when there is none).
void TextGenerator::BreakLines(LayoutPass& p) const {
    const size_t n = m_items.size();
    const std::vector<float>& adv = p.adv;
    const bool wrap = p.wrap;
    // Without wrapping the limit is infinite and only newlines break lines.
    const float limit = wrap ? p.W : std::numeric_limits<float>::infinity();
    std::vector<LayoutPass::Line>& lines = p.lines;
    lines.clear();
    size_t lineStart = 0;
    float pen = 0;
    size_t breakAt = SIZE_MAX;  // index of the last space in the line
    bool hasContent = false;
    for (size_t i = 0; i < n; ++i) {
        const Item& it = m_items[i];
        if (it.tag) continue;
        if (it.cp == '\n') {
            // The newline belongs to neither line: this one ends before it and the next starts
            // after it.
            lines.push_back({lineStart, i, pen});
            lineStart = i + 1;
            pen = 0;
            breakAt = SIZE_MAX;
            hasContent = false;
            continue;
        }
        bool space = IsSpace(it.cp);
        // A space never starts a new line itself and may hang over the limit. hasContent stops a
        // break before a line's first character, and the small tolerance absorbs rounding in the
        // summed advances.
        if (wrap && !space && hasContent && pen + adv[i] > limit + 0.01f) {
            // With a limit of 50 and 10 per character, "aaa bbb" overflows at the second b. The
            // line "aaa" is closed with width 30, and the next one starts at the first b with the
            // pen already at 10.
            if (breakAt != SIZE_MAX) {
                float w = 0;
                // The sum stops before the space broken at, so that space does not shift centred
                // or right-aligned lines.
                for (size_t k = lineStart; k < breakAt; ++k) w += adv[k];
                lines.push_back({lineStart, breakAt, w});
                lineStart = breakAt + 1;
                pen = 0;
                for (size_t k = lineStart; k < i; ++k) pen += adv[k];
            } else if (limit > 0) {
                // With no space to break at, the word is split before this character. At a limit
                // of 0 this branch is not taken and the word runs on, instead of giving one line
                // per character.
                lines.push_back({lineStart, i, pen});
                lineStart = i;
                pen = 0;
            }
            breakAt = SIZE_MAX;
        }
        if (space) breakAt = i;
        pen += adv[i];
        hasContent = true;
    }
    // The last line is added even when empty, so there is at least one line, and a final newline
    // adds an empty line with its own height.
    lines.push_back({lineStart, n, pen});
}

// Heights: each line as tall as its largest characters; lines below the extents are dropped
// when truncating. True when everything fits.
bool TextGenerator::MeasureBlock(LayoutPass& p, int basePx) const {
    const TextGenerationSettings& s = p.s;
    Font* font = p.font;
    const std::vector<LayoutPass::Line>& lines = p.lines;
    std::vector<FontMetrics>& lineMetrics = p.lineMetrics;
    const float H = p.H;
    const FontMetrics baseMetrics = font->GetMetrics(basePx);
    // Starting from the base metrics gives lines without characters the normal height.
    lineMetrics.assign(lines.size(), baseMetrics);
    for (size_t l = 0; l < lines.size(); ++l) {
        int mx = 0;
        for (size_t k = lines[l].start; k < lines[l].end; ++k)
            if (!m_items[k].tag) mx = std::max(mx, m_items[k].size);
        // The largest character decides even when it is smaller than the base: a line wholly in
        // size 12 under a base of 20 gets the lower height of 12.
        if (mx > 0 && mx != basePx) lineMetrics[l] = font->GetMetrics(mx);
    }
    const float spacing = std::isfinite(s.lineSpacing) ? s.lineSpacing : 1.0f;
    size_t keep = lines.size();
    float blockH = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        // Spacing applies from the second line on: three lines of height 20 at spacing 1.5 take 20
        // + 30 + 30 = 80.
        float add = l == 0 ? lineMetrics[l].lineHeight : lineMetrics[l].lineHeight * spacing;
        // Half a pixel of overrun is tolerated. When even the first line is too tall, keep becomes
        // 0 and nothing is drawn.
        if (s.verticalOverflow == VerticalWrapMode::Truncate && blockH + add > H + 0.5f) {
            keep = l;
            break;
        }
        blockH += add;
    }
    // A negative line spacing can bring the sum below zero.
    blockH = std::max(blockH, 0.0f);
    float maxW = 0;
    for (size_t l = 0; l < keep; ++l) maxW = std::max(maxW, lines[l].width);
    p.spacing = spacing;
    p.keep = keep;
    p.blockH = blockH;
    // When wrapping, only the height decides the fit; otherwise the widest line must also fit the
    // extents.
    return keep == lines.size() && (p.wrap || maxW <= p.W + 0.01f);
}

// The vertices of the visible glyphs, the line and character infos and the extents.
void TextGenerator::Emit(const LayoutPass& p) {
    const TextGenerationSettings& s = p.s;
    const size_t n = m_items.size();
    const std::vector<float>& adv = p.adv;
    const std::vector<GlyphInfo>& glyphs = p.glyphs;
    const std::vector<FontMetrics>& lineMetrics = p.lineMetrics;
    const float W = p.W, H = p.H, spacing = p.spacing, blockH = p.blockH;
    const size_t keep = p.keep;
    m_verts.clear();
    m_lines.clear();
    m_chars.assign(n, UICharInfo{});
    m_visibleChars = 0;
    // The lower left corner of the rectangle as seen from the pivot: a width of 200 with pivot 0.5
    // starts at -100.
    Vector2 rmin = -s.pivot * Vector2(W, H);
    float ax = AnchorX(s.textAnchor), ay = AnchorY(s.textAnchor);
    // The free height is shared out by the anchor. With H 100, a block of 40 and ay 0.5, 30 pixels
    // stay above the text. For a block taller than H the term is negative and the text extends
    // past the top.
    float top = rmin.y + H - (H - blockH) * (1.0f - ay);
    float y = top;
    float exMinX = std::numeric_limits<float>::infinity(), exMaxX = -exMinX;
    for (size_t l = 0; l < keep; ++l) {
        const LayoutPass::Line& ln = p.lines[l];
        const FontMetrics& fm = lineMetrics[l];
        // Adds only the extra gap, as the height of the line above was already taken off at the
        // end of its turn. At height 20 and spacing 1.5 that is 10, so line tops lie 30 apart.
        if (l > 0) y -= (lineMetrics[l].lineHeight * spacing - fm.lineHeight);
        float lineTop = y;
        // Rounded to a whole pixel, like the start of the line below, so text does not begin at a
        // fraction of a pixel.
        float baseline = std::round(lineTop - fm.ascender);
        float width = ln.width, inkOffset = 0;
        // Aligns by the drawn ink instead of the advances. Ink from 3 to 47 gives width 44 and
        // offset 3; centred in 100 from 0, the line starts at 25 and its ink spans 28 to 72.
        if (s.alignByGeometry) {
            float mn = std::numeric_limits<float>::infinity(), mx = -mn, at = 0;
            for (size_t k = ln.start; k < ln.end; ++k) {
                if (glyphs[k].hasBitmap && !IsSpace(m_items[k].cp)) {
                    mn = std::min(mn, at + glyphs[k].minX);
                    mx = std::max(mx, at + glyphs[k].maxX);
                }
                at += adv[k];
            }
            // False when the line has no ink; the advance width then stays in use.
            if (mn <= mx) {
                width = mx - mn;
                inkOffset = mn;
            }
        }
        float x = std::round(rmin.x + (W - width) * ax - inkOffset);
        exMinX = std::min(exMinX, x + inkOffset);
        exMaxX = std::max(exMaxX, x + inkOffset + width);
        m_lines.push_back({int(ln.start), fm.lineHeight, lineTop, fm.lineHeight * (spacing - 1.0f)});
        float pen2 = x;
        for (size_t k = ln.start; k < ln.end; ++k) {
            const Item& it = m_items[k];
            // Tags and spaces inside a line get a position too. Items outside the kept lines, and
            // the newline or space a line was broken at, keep the default info.
            m_chars[k] = {Vector2(pen2, lineTop), adv[k]};
            const GlyphInfo& g = glyphs[k];
            if (!it.tag && g.hasBitmap && !IsSpace(it.cp) && !IsControl(it.cp)) {
                float x0 = pen2 + g.minX, x1 = pen2 + g.maxX;
                float y0 = baseline + g.minY, y1 = baseline + g.maxY;
                // Four vertices per glyph, in the order top left, top right, bottom right, bottom
                // left. Text::OnPopulateMesh builds its triangles on this order and on the count
                // being a multiple of four.
                UIVertex v;
                v.color = it.color;
                v.position = Vector3(x0, y1, 0);
                v.uv0 = g.uvTopLeft;
                m_verts.push_back(v);
                v.position = Vector3(x1, y1, 0);
                v.uv0 = Vector2(g.uvBottomRight.x, g.uvTopLeft.y);
                m_verts.push_back(v);
                v.position = Vector3(x1, y0, 0);
                v.uv0 = g.uvBottomRight;
                m_verts.push_back(v);
                v.position = Vector3(x0, y0, 0);
                v.uv0 = Vector2(g.uvTopLeft.x, g.uvBottomRight.y);
                m_verts.push_back(v);
                ++m_visibleChars;
            }
            pen2 += adv[k];
        }
        y -= fm.lineHeight;
    }
    // With no line kept the horizontal bounds are still infinite, so an empty rectangle at the
    // anchor is used instead.
    if (keep == 0) {
        m_extents = Rect(rmin.x + W * ax, top, 0, 0);
    } else {
        m_extents = Rect(exMinX, top - blockH, exMaxX - exMinX, blockH);
    }
}

bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& settings) {
    // The font's texture is not part of this comparison, so after a rebuild the owner has to
    // invalidate the generator.
    if (m_valid && text == m_lastText && settings == m_lastSettings)
        return !m_verts.empty() || !m_lines.empty();
    m_lastText.assign(text);
    m_lastSettings = settings;
    // Set before the input checks, so rejected input is remembered as well and not examined again.
    m_valid = true;
    // Everything is emptied first, so input rejected below leaves no mesh and zero extents from an
    // earlier text.
    m_verts.clear();
    m_lines.clear();
    m_chars.clear();
    m_items.clear();
    m_extents = Rect();
    m_visibleChars = 0;
    m_usedSize = 0;
    TextGenerationSettings s = settings;
    // Written as a negated comparison so that NaN is rejected along with zero and negative
    // factors.
    if (!(s.scaleFactor > 0) || !std::isfinite(s.scaleFactor)) return false;
    if (!std::isfinite(s.generationExtents.x) || !std::isfinite(s.generationExtents.y)) return false;
    if (text.empty() || s.fontSize <= 0) return false;
    // Size 14 at a scale of 1.5 becomes 21 pixels; the result is kept within 1 to 512.
    int basePx = std::clamp(int(std::lround(double(s.fontSize) * s.scaleFactor)), 1, 512);
    if (s.resizeTextForBestFit) {
        int lo = std::clamp(int(std::lround(std::max(1, s.resizeTextMinSize) * s.scaleFactor)), 1, 512);
        // The lower bound here is lo, so a maximum below the minimum leaves just the minimum to
        // try.
        int hi = std::clamp(int(std::lround(std::max(1, s.resizeTextMaxSize) * s.scaleFactor)), lo, 512);
        // Stays at the minimum when no size fits; the text is then laid out at that size and
        // handled by the overflow settings.
        int best = lo;
        while (lo <= hi) {
            // Binary search, which relies on smaller text fitting whenever larger text does. From
            // 10 to 40 it tries 25 first, then 33 if that fits or 17 if not.
            int mid = (lo + hi) / 2;
            // Items carry their pixel size, so each trial size needs a new parse.
            Parse(text, s, mid);
            bool fits = false;
            Layout(s, mid, false, fits);
            if (fits) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        basePx = best;
    }
    // Reported in font size units, not pixels: 21 pixels at a scale of 1.5 give 14.
    m_usedSize = int(std::lround(basePx / s.scaleFactor));
    // The items still hold the last size tried, which need not be the best one, so the text is
    // parsed again before the committed layout.
    Parse(text, s, basePx);
    bool fits = false;
    Layout(s, basePx, true, fits);
    return true;
}

// Lays the text out with neither wrapping nor truncation and returns the width in pixels, or 0 for
// rejected input. This replaces the generator's current content.
float TextGenerator::GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
    TextGenerationSettings s = settings;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.updateBounds = true;
    Populate(text, s);
    return m_extents.width;
}

// Keeps the caller's horizontal mode, so lines wrap at the given width, and lifts only the height
// limit so that all lines count. The result is in pixels.
float TextGenerator::GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings) {
    TextGenerationSettings s = settings;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.updateBounds = true;
    Populate(text, s);
    return m_extents.height;
}

}  // namespace engine
