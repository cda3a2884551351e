/*
 * Turns an object toward the weighted mean position of its source transforms late in the frame,
 * blending by `weight`, and keeps the source list that out-of-range indices leave untouched.
 */
#include "engine/anim/LookAtConstraint.h"

namespace engine {

LookAtConstraint::~LookAtConstraint() = default;

ConstraintSource LookAtConstraint::GetSource(int index) const {
    return index >= 0 && index < sourceCount() ? m_sources[size_t(index)] : ConstraintSource{{}, 0};
}

void LookAtConstraint::SetSource(int index, ConstraintSource source) {
    if (index >= 0 && index < sourceCount()) m_sources[size_t(index)] = std::move(source);
}

int LookAtConstraint::AddSource(ConstraintSource source) {
    m_sources.push_back(std::move(source));
    return sourceCount() - 1;
}

void LookAtConstraint::RemoveSource(int index) {
    if (index >= 0 && index < sourceCount()) m_sources.erase(m_sources.begin() + index);
}

void LookAtConstraint::LateUpdate() {
    if (!constraintActive || weight <= 0) return;
    Vector3 sum(0);
    float total = 0;
    for (const ConstraintSource& s : m_sources)
        if (Transform* t = s.sourceTransform.get(); t && s.weight > 0)
            sum += t->position() * s.weight, total += s.weight;
    // Non-positive weights were skipped, so a positive total makes the division valid. Weights 1
    // at x=0 and 3 at x=4 give 12/4 = 3.
    if (total <= 0) return;
    Transform* self = transform();
    Vector3 to = sum / total - self->position();
    // Within a millionth of a unit there is no usable direction.
    if (glm::dot(to, to) < 1e-12f) return;
    Quaternion from = self->rotation();
    self->LookAt(sum / total);
    // LookAt has already applied the full turn, so the blend starts from the rotation saved before
    // it.
    if (weight < 1) self->SetRotation(glm::slerp(from, self->rotation(), weight));
}

void LookAtConstraint::OnCloned(const CloneMap& map) {
    for (ConstraintSource& s : m_sources) map.Remap(s.sourceTransform);
}

}  // namespace engine
