// A look-at constraint: after Update, the object turns so that its forward axis points at
// the weighted mean position of its sources (sources of weight 0 or without a transform
// count for nothing; with none left the rotation stays), scaled by `weight`.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/MonoBehaviour.h"
#include "engine/core/Transform.h"

namespace engine {

struct ConstraintSource {
    Ref<Transform> sourceTransform;
    float weight = 1;
};

class LookAtConstraint : public MonoBehaviour {
public:
    LookAtConstraint() = default;
    LookAtConstraint(const LookAtConstraint&) = default;
    ~LookAtConstraint() override;

    // Sources as (transform, weight) pairs by index from 0.
    template <class M>
    static void Describe(M& m) {
        m.Field("constraintActive", &LookAtConstraint::constraintActive)
            .Field("weight", &LookAtConstraint::weight)
            .Property("sourceCount", &LookAtConstraint::sourceCount)
            .Method("AddSource",
                    [](LookAtConstraint& c, Transform* t, std::optional<float> w) {
                        return c.AddSource({Ref<Transform>(t), w.value_or(1.0f)});
                    })
            .Method("GetSourceTransform",
                    [](LookAtConstraint& c, int i) { return c.GetSource(i).sourceTransform.get(); })
            .Method("GetSourceWeight", [](LookAtConstraint& c, int i) { return c.GetSource(i).weight; })
            .Method("RemoveSource", &LookAtConstraint::RemoveSource);
    }

    int sourceCount() const { return int(m_sources.size()); }
    // Source i, or an empty source when i is out of range.
    ConstraintSource GetSource(int index) const;
    // Replaces source i (ignored when out of range).
    void SetSource(int index, ConstraintSource source);
    int AddSource(ConstraintSource source);
    void RemoveSource(int index);

    bool constraintActive = true;
    float weight = 1;

protected:
    void LateUpdate() override;
    void OnCloned(const CloneMap& map) override;

private:
    std::vector<ConstraintSource> m_sources;
};

}  // namespace engine
