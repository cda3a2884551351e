// The cleaning layer on the repair module root, shared by the three cleaning modules: the
// change counter of the surface being worked on and the fraction it measures (a step ends
// below 0.05), the `CleanValue` property, and the tools that slide in under the module's
// parent and follow the finger.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "paint/ChangeCounter.h"
#include "paint/PaintSurface.h"
#include "paint/ScreenPainter.h"
#include "repair/RepairModule.h"

namespace client {

class CleanModule : public RepairModule {
public:
    static constexpr float kCleanEnough = 0.05f;

    float CleanValue() const { return m_cleanValue; }

    // count / total, 0 when total is 0.
    static float Fraction(int count, int total) { return total > 0 ? float(count) / float(total) : 0.0f; }

    engine::Ref<paint::ChangeCounter> m_cleanChangeCounter;
    float m_cleanValue = 0;

protected:
    explicit CleanModule(std::string_view moduleName) : RepairModule(moduleName) {}
    CleanModule(const CleanModule&) = default;

    // The counter's fraction; none while there is no counter to read.
    std::optional<float> MeasureFraction();
    // The fraction measured into `m_cleanValue`; below 0.05 the step becomes `next` and
    // `word` is sent.
    void MeasureUntilClean(int next, const char* word);
    // The change counter on `go` (`inChildren`: the first one in it or its children); logs
    // "<Module>.<operation>: missing object 'ChangeCounter'" when there is none.
    paint::ChangeCounter* CounterOn(std::string_view operation, engine::GameObject* go,
                                    bool inChildren = false) const;
    // The template copied under the module's parent (at world height `worldY` unless none);
    // after `delay` seconds its local x tweens to 0 in 0.5 s, then it follows the finger and
    // `arrived` runs.
    engine::GameObject* BringInTool(const engine::Object* toolTemplate, std::optional<float> worldY,
                                    float delay, std::function<void()> arrived);
    // The tool's finger-follow and screen painter switched off; its local x tweens to `x` in 0.5 s, then it
    // is destroyed and `gone` runs (when the module is still there).
    void SendToolAway(engine::GameObject* tool, float x, std::function<void()> gone);
    // The template copied as a child of `parent`, named `name`.
    static engine::GameObject* CopyNamed(const engine::Object* original, engine::Transform* parent,
                                         const char* name);
    // The first screen painter in the tool or its children (switched off in templates).
    static paint::ScreenPainter* PainterIn(engine::GameObject* tool);
};

}  // namespace client
