// Data assets for the scripts' own tweens: animation curves and waypoint paths. A `.anicurve`
// asset is JSON: {"curves": [<curve>, ...], "path": [{"wps": [[x, y, z], ...]}, ...]}, each
// curve in the clip format's curve form (docs/content.md "Animation and effects"). Scripts
// read and write both lists (Game.AniCurve(), Game.AniPath()).
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace client {

struct AniPath {
    std::vector<engine::Vector3> wps;

    template <class M>
    static void Describe(M& m) {
        m.Constructor([](std::optional<std::vector<engine::Vector3>> wps) {
             return AniPath{wps.value_or(std::vector<engine::Vector3>{})};
         }).Field("wps", &AniPath::wps);
    }
};

class AniCurve : public engine::Object {
public:
    explicit AniCurve(std::string name = {}) : Object(std::move(name)) {}
    ~AniCurve() override;
    // A curve asset made at run time: it lives until destroyed or the world resets.
    static AniCurve* Create(std::string name = {});

    template <class M>
    static void Describe(M& m) {
        m.Constructor([](std::optional<std::string> name) { return Create(name.value_or(std::string())); })
            .Field("curves", &AniCurve::curves)
            .Field("path", &AniCurve::path)
            .Method("ToJson", &AniCurve::ToJson);
    }

    std::vector<engine::AnimationCurve> curves;
    std::vector<AniPath> path;

    // Reads the document; problems go to `error(field, message)` and that entry is skipped.
    using ErrorFn = std::function<void(const std::string& field, const std::string& message)>;
    static std::unique_ptr<AniCurve> FromJson(const nlohmann::ordered_json& j, std::string name,
                                              const ErrorFn& error);
    // The asset as its JSON document.
    std::string ToJson() const;
};

}  // namespace client
