/*
 * Sizes and places rectangles in a UI tree, one axis at a time. For each axis, elements first
 * report minimum, preferred and flexible sizes from the leaves up, then controllers assign sizes
 * and positions from the root down. The horizontal axis finishes before the vertical one starts,
 * because heights can depend on widths already set. Layout groups collect their children in the
 * horizontal pass and reuse that list and the stored totals in later steps, so the order of passes
 * matters. Changes outside a rebuild climb to the topmost connected group, which is queued in
 * UIRegistry.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/ui/UIRegistry.h"

namespace engine {

namespace {
// Depth of running rebuilds. While it is above zero MarkLayoutForRebuild does nothing, so the
// sizes that controllers set during a rebuild don't queue another one. A count lets nested
// rebuilds end without clearing the outer one's mark.
int g_rebuilding = 0;

bool Usable(Component* c) {
    return c && c->isActiveAndEnabled();
}

// Matches by dynamic_cast, so T can be an interface that unrelated components implement. Disabled
// or inactive components are passed over, so they neither report sizes nor control layout.
template <class T>
void ForEach(RectTransform* rect, const std::function<void(T*)>& fn) {
    const auto& comps = rect->gameObject()->components();
    for (size_t i = 0; i < comps.size(); ++i)
        if (auto* p = dynamic_cast<T*>(comps[i].get()); p && Usable(comps[i].get())) fn(p);
}

// One enabled component that asks to be ignored is enough, whatever the others on the object
// answer.
bool IgnoresLayout(RectTransform* rect) {
    bool ignore = false;
    ForEach<ILayoutIgnorer>(rect, [&](ILayoutIgnorer* i) { ignore = ignore || i->ignoreLayout(); });
    return ignore;
}

// The value of the element with the highest priority that has an opinion (the largest on a tie).
float GetLayoutProperty(RectTransform* rect, float (ILayoutElement::*prop)() const, float defaultValue) {
    // A null rectangle gives 0, not defaultValue.
    if (!rect) return 0;
    float value = defaultValue;
    // Starts far below ordinary priorities, so that an element with a negative priority can still
    // supply the value.
    int maxPriority = -(1 << 30);
    ForEach<ILayoutElement>(rect, [&](ILayoutElement* e) {
        if (auto* ig = dynamic_cast<ILayoutIgnorer*>(e); ig && ig->ignoreLayout()) return;
        float v = (e->*prop)();
        // A negative size means no opinion. The test comes before the priority check so that such
        // an element can't hide a lower one: with -1 at priority 1 and 40 at priority 0, the
        // result is 40.
        if (v < 0) return;
        int p = e->layoutPriority();
        if (p > maxPriority) {
            value = v;
            maxPriority = p;
        } else if (p == maxPriority && v > value) {
            value = v;
        }
    });
    return value;
}

// Children go before their parent, because a group adds up the sizes its children have just
// calculated. An inactive object cuts off its whole subtree.
void CalcRecursive(RectTransform* rect, int axis) {
    if (!rect || !rect->gameObject()->activeInHierarchy()) return;
    for (Transform* c : rect->children())
        if (auto* rc = ComponentCast<RectTransform>(c)) CalcRecursive(rc, axis);
    ForEach<ILayoutElement>(rect, [&](ILayoutElement* e) {
        if (axis == 0)
            e->CalculateLayoutInputHorizontal();
        else
            e->CalculateLayoutInputVertical();
    });
}

// The reverse order of CalcRecursive: a parent sets its children's rectangles before their own
// controllers read them to divide the space further.
void ControlRecursive(RectTransform* rect, int axis) {
    if (!rect || !rect->gameObject()->activeInHierarchy()) return;
    // Self controllers first (a fitter sizes its rectangle), then the others.
    ForEach<ILayoutController>(rect, [&](ILayoutController* c) {
        if (!dynamic_cast<ILayoutSelfController*>(c)) return;
        axis == 0 ? c->SetLayoutHorizontal() : c->SetLayoutVertical();
    });
    ForEach<ILayoutController>(rect, [&](ILayoutController* c) {
        if (dynamic_cast<ILayoutSelfController*>(c)) return;
        axis == 0 ? c->SetLayoutHorizontal() : c->SetLayoutVertical();
    });
    for (Transform* c : rect->children())
        if (auto* rc = ComponentCast<RectTransform>(c)) ControlRecursive(rc, axis);
}

bool HasLayoutGroup(RectTransform* rect) {
    bool has = false;
    ForEach<ILayoutGroup>(rect, [&](ILayoutGroup*) { has = true; });
    return has;
}
}  // namespace

float LayoutUtility::GetMinSize(RectTransform* rect, int axis) {
    return GetLayoutProperty(rect, axis == 0 ? &ILayoutElement::minWidth : &ILayoutElement::minHeight, 0);
}
// Never less than the minimum: a minimum of 50 with a preferred size of 30 gives 50.
float LayoutUtility::GetPreferredSize(RectTransform* rect, int axis) {
    float mn = GetMinSize(rect, axis);
    float pref = GetLayoutProperty(
        rect, axis == 0 ? &ILayoutElement::preferredWidth : &ILayoutElement::preferredHeight, 0);
    return std::max(mn, pref);
}
float LayoutUtility::GetFlexibleSize(RectTransform* rect, int axis) {
    return GetLayoutProperty(rect,
                             axis == 0 ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight, 0);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
    if (!root || !root->gameObject()) return;
    ++g_rebuilding;
    CalcRecursive(root, 0);
    ControlRecursive(root, 0);
    // Must follow the horizontal control pass: a grid with a flexible constraint, for instance,
    // reads its final width here to find its number of rows.
    CalcRecursive(root, 1);
    ControlRecursive(root, 1);
    --g_rebuilding;
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
    if (!rect || g_rebuilding > 0) return;
    RectTransform* root = rect;
    // Climbs only while the direct parent has an enabled layout group. A plain rectangle in
    // between ends the climb, so groups above it are not rebuilt.
    for (RectTransform* p = rect->parentRect(); p && HasLayoutGroup(p); p = p->parentRect()) root = p;
    // Only a root that controls layout has anything to rebuild.
    bool controls = false;
    ForEach<ILayoutController>(root, [&](ILayoutController*) { controls = true; });
    if (controls) UIRegistry::QueueLayoutRebuild(root);
}

// LayoutGroup ---------------------------------------------------------------------

void LayoutGroup::CalculateLayoutInputHorizontal() {
    // The list is rebuilt only here. The vertical calculation and both control passes reuse it, so
    // this must run first after children are added, removed or switched on or off.
    m_rectChildren.clear();
    RectTransform* rt = rectTransform();
    if (!rt) return;
    for (Transform* c : rt->children()) {
        auto* rc = ComponentCast<RectTransform>(c);
        if (!rc || !rc->gameObject()->activeInHierarchy() || IgnoresLayout(rc)) continue;
        m_rectChildren.push_back(rc);
    }
}

void LayoutGroup::OnRectTransformDimensionsChange() {
    if (isActiveAndEnabled()) SetDirty();
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    m_totalMin[axis] = totalMin;
    m_totalPreferred[axis] = totalPreferred;
    m_totalFlexible[axis] = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    // Reads the alignment as a cell of a three by three grid, counted row by row, and returns 0,
    // 0.5 or 1. Value 5 gives column 2 and row 1, so 1.0 horizontally and 0.5 vertically.
    return axis == 0 ? float(int(childAlignment) % 3) * 0.5f : float(int(childAlignment) / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required =
        requiredSpaceWithoutPadding + float(axis == 0 ? padding.horizontal() : padding.vertical());
    float available = rectTransform()->rect().size()[axis];
    // With a width of 200, padding of 10 on each side and content of 100, the surplus is 80, so
    // centred content starts at 10 + 40 = 50. The surplus turns negative when content is too
    // large, and centred content then overflows on both sides.
    float surplus = available - required;
    return float(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

namespace {

// Anchors a child to the start of the axis (left, or top) and places it `pos` from there,
// `size` being its extent along the axis.
void PlaceFromStart(RectTransform* rect, int axis, float pos, float size, float scaleFactor) {
    Vector2 a = rect->anchorMin();
    // Vertical anchors run from 0 at the bottom to 1 at the top, so the start of that axis is 1.
    a[axis] = axis == 0 ? 0.0f : 1.0f;
    rect->SetAnchorMin(a);
    Vector2 b = rect->anchorMax();
    b[axis] = axis == 0 ? 0.0f : 1.0f;
    rect->SetAnchorMax(b);
    Vector2 p = rect->anchoredPosition();
    Vector2 pv = rect->pivot();
    // The anchored position locates the pivot, not the edge, so the part of the size before the
    // pivot is added. Up is positive, hence the minus signs: pos 10, size 40, a centred pivot and
    // scale 1 give 30 horizontally and -30 vertically.
    p[axis] = axis == 0 ? pos + size * pv[axis] * scaleFactor : -pos - size * (1 - pv[axis]) * scaleFactor;
    rect->SetAnchoredPosition(p);
}

}  // namespace

void LayoutGroup::SetChildAlongAxis(RectTransform* rect, int axis, float pos, float scaleFactor) {
    if (!rect) return;
    PlaceFromStart(rect, axis, pos, rect->sizeDelta()[axis], scaleFactor);
}

void LayoutGroup::SetChildAlongAxisSized(RectTransform* rect, int axis, float pos, float size,
                                         float scaleFactor) {
    if (!rect) return;
    Vector2 sd = rect->sizeDelta();
    sd[axis] = size;
    // The size delta equals the full extent here because PlaceFromStart puts both anchors at the
    // same point on this axis.
    rect->SetSizeDelta(sd);
    PlaceFromStart(rect, axis, pos, size, scaleFactor);
}

// HorizontalOrVerticalLayoutGroup -------------------------------------------------

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize,
                                                    bool forceExpand, float& min, float& pref,
                                                    float& flex) const {
    // A child whose size isn't controlled reports its current size as both minimum and preferred,
    // so it can't be squeezed.
    if (!controlSize) {
        min = child->sizeDelta()[axis];
        pref = min;
        flex = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        pref = LayoutUtility::GetPreferredSize(child, axis);
        flex = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Applies to uncontrolled children too: their cell grows while they keep their size, and they
    // are aligned inside it.
    if (forceExpand) flex = std::max(flex, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float combinedPadding = float(axis == 0 ? padding.horizontal() : padding.vertical());
    bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
    bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when the axis runs across the group's direction: a vertical group gives true for axis 0
    // and false for axis 1.
    bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& kids = rectChildren();
    for (RectTransform* child : kids) {
        float mn, pf, fx;
        GetChildSizes(child, axis, controlSize, forceExpand, mn, pf, fx);
        if (useScale) {
            float s = child->localScale()[axis];
            mn *= s;
            pf *= s;
            fx *= s;
        }
        // Across the group the largest child decides; along it the children add up.
        if (alongOtherAxis) {
            totalMin = std::max(mn + combinedPadding, totalMin);
            totalPreferred = std::max(pf + combinedPadding, totalPreferred);
            totalFlexible = std::max(fx, totalFlexible);
        } else {
            totalMin += mn + spacing;
            totalPreferred += pf + spacing;
            totalFlexible += fx;
        }
    }
    // Each child added one spacing but gaps lie only between children, so one is taken back. Three
    // children of 30 with spacing 5 and padding 20 need 20 + 105 - 5 = 120. An empty group added
    // none.
    if (!alongOtherAxis && !kids.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    float size = rectTransform()->rect().size()[axis];
    bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
    bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float alignmentOnAxis = GetAlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical ^ (axis == 1);
    // A copy, so that reversing doesn't change the group's own child order.
    std::vector<RectTransform*> kids = rectChildren();
    if (reverseArrangement) std::reverse(kids.begin(), kids.end());
    if (alongOtherAxis) {
        float innerSize = size - float(axis == 0 ? padding.horizontal() : padding.vertical());
        for (RectTransform* child : kids) {
            float mn, pf, fx;
            GetChildSizes(child, axis, controlSize, forceExpand, mn, pf, fx);
            float scale = useScale ? child->localScale()[axis] : 1.0f;
            // A flexible child fills the inner size, another stops at its preferred size, and
            // neither goes below its minimum. With an inner size of 180, minimum 50 and preferred
            // 100, the result is 180 or 100. The inner max keeps the bounds in order, which
            // std::clamp requires.
            float required = std::clamp(innerSize, mn, std::max(mn, fx > 0 ? size : pf));
            float start = GetStartOffset(axis, required * scale);
            if (controlSize) {
                SetChildAlongAxisSized(child, axis, start, required, scale);
            } else {
                float offsetInCell = (required - child->sizeDelta()[axis]) * alignmentOnAxis;
                SetChildAlongAxis(child, axis, start + offsetInCell, scale);
            }
        }
        return;
    }
    float pos = float(axis == 0 ? padding.left : padding.top);
    float itemFlexibleMultiplier = 0;
    float surplus = size - GetTotalPreferredSize(axis);
    if (surplus > 0) {
        // With no flexible child the whole row or column shifts by the alignment. Otherwise the
        // surplus is shared out by flexible size: 60 left over for flexible sizes 1 and 2 adds 20
        // and 40. The padding is subtracted because GetStartOffset adds it again.
        if (GetTotalFlexibleSize(axis) == 0)
            pos = GetStartOffset(axis, GetTotalPreferredSize(axis) -
                                           float(axis == 0 ? padding.horizontal() : padding.vertical()));
        else if (GetTotalFlexibleSize(axis) > 0)
            itemFlexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
    float minMaxLerp = 0;
    // How far children grow from minimum to preferred: totals of 100 and 200 in a size of 150 give
    // 0.5. Equal totals keep 0, which avoids dividing by zero. Below the total minimum it stays 0,
    // so children keep their minimum and overflow.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp =
            std::clamp((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)),
                       0.0f, 1.0f);
    for (RectTransform* child : kids) {
        float mn, pf, fx;
        GetChildSizes(child, axis, controlSize, forceExpand, mn, pf, fx);
        float scale = useScale ? child->localScale()[axis] : 1.0f;
        float childSize = mn + (pf - mn) * minMaxLerp + fx * itemFlexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxisSized(child, axis, pos, childSize, scale);
        } else {
            float offsetInCell = (childSize - child->sizeDelta()[axis]) * alignmentOnAxis;
            SetChildAlongAxis(child, axis, pos + offsetInCell, scale);
        }
        pos += childSize * scale + spacing;
    }
}

// GridLayoutGroup -----------------------------------------------------------------

namespace {
// How many cells of `cell` with `gap` between them fit in `size` less `pad` (at least one;
// `n`, all of them, when a cell takes no room).
int CellsThatFit(float size, float pad, float cell, float gap, int n) {
    float step = cell + gap;
    // A step of zero or less can't be divided by, so all the cells count as fitting.
    if (!(step > 0)) return std::max(1, n);
    // One gap is added because n cells have only n - 1 gaps. Size 310, padding 20, cells of 90 and
    // gaps of 10 give 300 / 100 = 3 cells; the small extra keeps rounding from turning such an
    // exact fit into 2.
    return std::max(1, int(std::floor((size - pad + gap + 0.001f) / step)));
}
}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    // Fills the child list that is counted on the next line.
    LayoutGroup::CalculateLayoutInputHorizontal();
    int n = int(rectChildren().size());
    int count = std::max(1, constraintCount);
    int minColumns, preferredColumns;
    if (constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = count;
    } else if (constraint == Constraint::FixedRowCount) {
        // Rounds up, so that a partly filled column counts: 7 cells in 3 rows need 3 columns.
        minColumns = preferredColumns = (n + count - 1) / count;
    } else {
        minColumns = 1;
        // Prefers a roughly square grid: 10 cells give 4 columns.
        preferredColumns = int(std::ceil(std::sqrt(double(n))));
    }
    float pad = float(padding.horizontal());
    SetLayoutInputForAxis(pad + (cellSize.x + spacing.x) * float(minColumns) - spacing.x,
                          pad + (cellSize.x + spacing.x) * float(preferredColumns) - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    int n = int(rectChildren().size());
    int count = std::max(1, constraintCount);
    int minRows;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = (n + count - 1) / count;
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = count;
    } else {
        // Uses the width set by the horizontal pass, so the row count follows the real width and
        // not the preferred one.
        int perRow = CellsThatFit(rectTransform()->rect().width, float(padding.horizontal()), cellSize.x,
                                  spacing.x, n);
        minRows = (n + perRow - 1) / perRow;
    }
    float space = float(padding.vertical()) + (cellSize.y + spacing.y) * float(minRows) - spacing.y;
    SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const auto& kids = rectChildren();
    int n = int(kids.size());
    if (axis == 0) {
        // Sizes first; positions follow with the vertical pass, when both sizes are known.
        for (RectTransform* c : kids) {
            c->SetAnchorMin({0, 1});
            c->SetAnchorMax({0, 1});
            c->SetSizeDelta(cellSize);
        }
        return;
    }
    // Beyond this point there is at least one cell, which the clamps below rely on: their upper
    // bounds would otherwise be 0, under the lower bound of 1.
    if (n == 0) return;
    Rect r = rectTransform()->rect();
    int count = std::max(1, constraintCount);
    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = count;
        cellsY = (n + cellsX - 1) / cellsX;
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = count;
        cellsX = (n + cellsY - 1) / cellsY;
    } else {
        cellsX = CellsThatFit(r.width, float(padding.horizontal()), cellSize.x, spacing.x, n);
        cellsY = CellsThatFit(r.height, float(padding.vertical()), cellSize.y, spacing.y, n);
    }
    // Splits the corner into a right flag and a bottom flag: value 1 mirrors columns, 2 mirrors
    // rows and 3 mirrors both.
    int cornerX = int(startCorner) % 2, cornerY = int(startCorner) / 2;
    int perMain, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perMain = cellsX;
        // Counts the cells in use rather than those that would fit, so alignment works on the
        // visible block: 2 children where 5 fit are centred as 2 columns.
        actualX = std::clamp(cellsX, 1, n);
        actualY = std::clamp(cellsY, 1, (n + perMain - 1) / perMain);
    } else {
        perMain = cellsY;
        actualY = std::clamp(cellsY, 1, n);
        actualX = std::clamp(cellsX, 1, (n + perMain - 1) / perMain);
    }
    Vector2 required(float(actualX) * cellSize.x + float(actualX - 1) * spacing.x,
                     float(actualY) * cellSize.y + float(actualY - 1) * spacing.y);
    Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
    for (int i = 0; i < n; ++i) {
        // Fills perMain cells along the start axis, then moves to the next line: with 3 per row,
        // index 4 lands in column 1 of row 1. Mirroring then counts from the far side, so column 0
        // of 3 becomes column 2.
        int px = startAxis == Axis::Horizontal ? i % perMain : i / perMain;
        int py = startAxis == Axis::Horizontal ? i / perMain : i % perMain;
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        SetChildAlongAxisSized(kids[size_t(i)], 0, start.x + (cellSize.x + spacing.x) * float(px),
                               cellSize.x);
        SetChildAlongAxisSized(kids[size_t(i)], 1, start.y + (cellSize.y + spacing.y) * float(py),
                               cellSize.y);
    }
}

// ContentSizeFitter ---------------------------------------------------------------

void ContentSizeFitter::Fit(int axis) {
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    RectTransform* rt = rectTransform();
    if (mode == FitMode::Unconstrained || !rt) return;
    // The sizes come from the elements on this same object, such as a layout group, so their
    // calculation for this axis must already have run.
    float s = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis)
                                       : LayoutUtility::GetPreferredSize(rt, axis);
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                                  s);
}

}  // namespace engine
