// Layout: elements report minimum, preferred and flexible sizes; controllers (layout
// groups, content-size fitters) set rectangles from them. A rebuild first computes the
// sizes bottom-up, then sets rectangles top-down, horizontally first, then vertically.
// Changes mark the outermost layout root dirty; the rebuild runs before drawing, or at
// once with LayoutRebuilder::ForceRebuildLayoutImmediate.
#pragma once

#include <utility>
#include <vector>

#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UITypes.h"

namespace engine {

// Joins the components that report sizes to those that set rectangles, with one interface for each
// side. A layout group is both: its input calls work out totals for an axis, its getters hand them
// to whoever asks, and its SetLayout calls place the children. Throughout, axis 0 is horizontal
// and 1 is vertical, so most routines are written once and take the axis as an argument. The
// concrete components share a SetDirty that passes their own rectangle to LayoutRebuilder, and
// they call it when enabled or disabled.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    // The input calls are empty by default, so an element whose sizes are plain stored values,
    // such as LayoutElement, needs to override only the getters.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    // Negative values mean "no opinion".
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    // LayoutElement starts at 1, one above this default, in keeping with its role of overriding
    // the sizes its object reports.
    virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};
// Adds no members to ILayoutController, and neither does ILayoutSelfController. The two differ by
// type alone: LayoutGroup, which arranges children, derives from this one, and ContentSizeFitter,
// which sizes its own rectangle, from the other.
class ILayoutGroup : public ILayoutController {};
class ILayoutSelfController : public ILayoutController {};
class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

class LayoutUtility {
public:
    template <class M>
    static void Describe(M& m) {
        // The bound functions take a reference and pass on its address, so the pointer versions
        // never receive null by this route.
        m.Static("GetPreferredWidth", [](RectTransform& rt) {
             return GetPreferredWidth(&rt);
         }).Static("GetPreferredHeight", [](RectTransform& rt) { return GetPreferredHeight(&rt); });
    }

    // The axis is 0 for width and 1 for height, as the named wrappers below show; GetMinHeight(r),
    // for instance, is GetMinSize(r, 1).
    static float GetMinSize(RectTransform* rect, int axis);
    static float GetPreferredSize(RectTransform* rect, int axis);
    static float GetFlexibleSize(RectTransform* rect, int axis);
    static float GetMinWidth(RectTransform* r) { return GetMinSize(r, 0); }
    static float GetPreferredWidth(RectTransform* r) { return GetPreferredSize(r, 0); }
    static float GetMinHeight(RectTransform* r) { return GetMinSize(r, 1); }
    static float GetPreferredHeight(RectTransform* r) { return GetPreferredSize(r, 1); }
};

class LayoutRebuilder {
public:
    template <class M>
    static void Describe(M& m) {
        m.Static("ForceRebuildLayoutImmediate", [](RectTransform& rt) {
             ForceRebuildLayoutImmediate(&rt);
         }).Static("MarkLayoutForRebuild", [](RectTransform& rt) { MarkLayoutForRebuild(&rt); });
    }

    // Takes the root of the part to lay out and works at once, whereas MarkLayoutForRebuild
    // accepts a rectangle anywhere in the layout and leaves the work for later. Use this one when
    // the new sizes are needed by the very next statement.
    static void ForceRebuildLayoutImmediate(RectTransform* layoutRoot);
    static void MarkLayoutForRebuild(RectTransform* rect);
};

// Space kept free at the four edges, in whole units. The sums give what an axis loses to padding:
// left 10 and right 20 make horizontal() 30.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

// Overrides the sizes its object reports, or takes it out of layout.
class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        // The sizes are bound as plain fields, without setters that would call SetDirty. SetDirty
        // is therefore bound beside them, to be called once after a group of changes.
        m.Field("ignoreLayout", &LayoutElement::m_ignoreLayout)
            .Field("minWidth", &LayoutElement::m_minWidth)
            .Field("minHeight", &LayoutElement::m_minHeight)
            .Field("preferredWidth", &LayoutElement::m_preferredWidth)
            .Field("preferredHeight", &LayoutElement::m_preferredHeight)
            .Field("flexibleWidth", &LayoutElement::m_flexibleWidth)
            .Field("flexibleHeight", &LayoutElement::m_flexibleHeight)
            .Field("layoutPriority", &LayoutElement::m_layoutPriority)
            .Method("SetDirty", &LayoutElement::SetDirty);
    }

    bool m_ignoreLayout = false;
    // All sizes start at -1, so a newly added element overrides none of them. Zero is a real
    // opinion and not the same as unset: a minimum width of 0 is reported as 0.
    float m_minWidth = -1, m_minHeight = -1;
    float m_preferredWidth = -1, m_preferredHeight = -1;
    float m_flexibleWidth = -1, m_flexibleHeight = -1;
    int m_layoutPriority = 1;

    bool ignoreLayout() const override { return m_ignoreLayout; }
    float minWidth() const override { return m_minWidth; }
    float minHeight() const override { return m_minHeight; }
    float preferredWidth() const override { return m_preferredWidth; }
    float preferredHeight() const override { return m_preferredHeight; }
    float flexibleWidth() const override { return m_flexibleWidth; }
    float flexibleHeight() const override { return m_flexibleHeight; }
    int layoutPriority() const override { return m_layoutPriority; }
    // Marks the layout dirty after fields changed.
    void SetDirty() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }

protected:
    // Enabling and disabling both change what the object contributes to its parent's layout, so
    // each asks for a rebuild.
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
};

// Base of the layout groups: padding, child alignment, and the children it arranges.
class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // The row and column groups call this before their own horizontal calculation. The class has
    // no vertical counterpart, so a derived group that leaves CalculateLayoutInputVertical alone
    // inherits the empty one and its vertical totals are not renewed.
    void CalculateLayoutInputHorizontal() override;
    // The getters return the stored totals and compute nothing, so they are only as fresh as the
    // last input pass. Before the first pass they give 0, not the -1 that means no opinion.
    float minWidth() const override { return m_totalMin[0]; }
    float preferredWidth() const override { return m_totalPreferred[0]; }
    float flexibleWidth() const override { return m_totalFlexible[0]; }
    float minHeight() const override { return m_totalMin[1]; }
    float preferredHeight() const override { return m_totalPreferred[1]; }
    float flexibleHeight() const override { return m_totalFlexible[1]; }
    void SetDirty() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }
    void OnRectTransformDimensionsChange() override;

protected:
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnTransformChildrenChanged() { SetDirty(); }
    const std::vector<RectTransform*>& rectChildren() const { return m_rectChildren; }
    // The totals are private, so a derived group publishes its results for an axis through this
    // call instead of writing them itself.
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    float GetTotalMinSize(int axis) const { return m_totalMin[axis]; }
    float GetTotalPreferredSize(int axis) const { return m_totalPreferred[axis]; }
    float GetTotalFlexibleSize(int axis) const { return m_totalFlexible[axis]; }
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float GetAlignmentOnAxis(int axis) const;
    void SetChildAlongAxis(RectTransform* rect, int axis, float pos, float scaleFactor = 1);
    void SetChildAlongAxisSized(RectTransform* rect, int axis, float pos, float size, float scaleFactor = 1);

private:
    // Plain pointers that own nothing: an entry is usable only while that child exists, so the
    // list must not be relied on after children have been destroyed.
    std::vector<RectTransform*> m_rectChildren;
    Vector2 m_totalMin{0, 0}, m_totalPreferred{0, 0}, m_totalFlexible{0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
            .Method("SetDirty", &HorizontalOrVerticalLayoutGroup::SetDirty);
    }

    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childScaleWidth = false;
    bool childScaleHeight = false;
    bool reverseArrangement = false;

protected:
    // The axis is the dimension being worked on, and isVertical is the direction in which the
    // children follow each other. The pairs (0, false) and (1, true) work along that direction;
    // (1, false) and (0, true) work across it. Mixing up the two arguments would treat a row as a
    // column.
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    // The control and expand flags come in as arguments, so the caller chooses the width or the
    // height flag to suit the axis. The three sizes come back through the references.
    void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min,
                       float& pref, float& flex) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override {
        // The qualified name is needed, because a plain call would reach this override again and
        // never end. The base step comes first so that the calculation after it works on what the
        // base has prepared.
        LayoutGroup::CalculateLayoutInputHorizontal();
        CalcAlongAxis(0, false);
    }
    // The base step is not repeated here, so this pass depends on the horizontal one having run
    // before it.
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override {
        LayoutGroup::CalculateLayoutInputHorizontal();
        // For a column, axis 0 is the direction across the children; the stacking direction
        // follows in the vertical pass.
        CalcAlongAxis(0, true);
    }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

// Lays its children out in a grid of fixed-size cells, filling rows (or columns) from a
// start corner; the number of columns or rows can be fixed or follow the width.
class GridLayoutGroup : public LayoutGroup {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("cellSize", &GridLayoutGroup::cellSize)
            .Field("spacing", &GridLayoutGroup::spacing)
            .Field("constraintCount", &GridLayoutGroup::constraintCount)
            .Method("SetDirty", &GridLayoutGroup::SetDirty);
    }

    // The values encode the two sides separately: the remainder by 2 is 1 for right, and the
    // quotient by 2 is 1 for lower. LowerRight is 3, giving 1 and 1, while LowerLeft is 2, giving
    // 0 and 1. Renumbering would lose this pattern.
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    static constexpr std::pair<const char*, Corner> kCornerNames[] = {
        {"UpperLeft", Corner::UpperLeft},
        {"UpperRight", Corner::UpperRight},
        {"LowerLeft", Corner::LowerLeft},
        {"LowerRight", Corner::LowerRight},
    };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    static constexpr std::pair<const char*, Axis> kAxisNames[] = {
        {"Horizontal", Axis::Horizontal},
        {"Vertical", Axis::Vertical},
    };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
    static constexpr std::pair<const char*, Constraint> kConstraintNames[] = {
        {"Flexible", Constraint::Flexible},
        {"FixedColumnCount", Constraint::FixedColumnCount},
        {"FixedRowCount", Constraint::FixedRowCount},
    };

    Vector2 cellSize{100, 100};
    // One gap for each axis, unlike the single number used by the row and column groups.
    Vector2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    // Counts columns or rows, depending on the constraint. With two fixed columns, five children
    // need three rows, the last of them half filled.
    int constraintCount = 2;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }

private:
    void SetCellsAlongAxis(int axis);
};

// Resizes its own rectangle to its content's minimum or preferred size.
class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("horizontalFit", &ContentSizeFitter::horizontalFit)
            .Field("verticalFit", &ContentSizeFitter::verticalFit)
            .Method("SetDirty", &ContentSizeFitter::SetDirty);
    }

    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    static constexpr std::pair<const char*, FitMode> kFitModeNames[] = {
        {"Unconstrained", FitMode::Unconstrained},
        {"MinSize", FitMode::MinSize},
        {"PreferredSize", FitMode::PreferredSize},
    };
    // The axes are chosen separately. A text box of fixed width that grows with its text leaves
    // this one Unconstrained and sets verticalFit to PreferredSize.
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }
    void SetDirty() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }
    // A resize from elsewhere can undo the fit, so it requests another layout pass.
    void OnRectTransformDimensionsChange() override { SetDirty(); }

protected:
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }

private:
    void Fit(int axis);
};

}  // namespace engine
