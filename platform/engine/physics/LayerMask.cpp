/*
 * Keeps one process-wide table of 32 layer names, which starts with the built-in names, is scanned
 * by the lookups and is edited by SetLayerName.
 */
#include "engine/physics/LayerMask.h"

#include <array>

#include "engine/core/Debug.h"

namespace engine {
namespace {
void SetBuiltins(std::array<std::string, 32>& n) {
    for (auto& s : n) s.clear();
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
}
std::array<std::string, 32>& Names() {
    static auto* n = [] {
        auto* a = new std::array<std::string, 32>();
        SetBuiltins(*a);
        return a;
    }();
    return *n;
}
// Must list the same indices that SetBuiltins fills; layer 3 stays open to the project.
bool Builtin(int layer) {
    return layer == 0 || layer == 1 || layer == 2 || layer == 4 || layer == 5;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold an empty string, so without this test an empty name would match the
    // first of them.
    if (name.empty()) return -1;
    auto& n = Names();
    for (int i = 0; i < 32; ++i)
        if (n[size_t(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer > 31) return {};
    return Names()[size_t(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        // Leaves out -1, which ShiftedBit would turn into the bit of layer 31. "Default" and
        // "Water" give 1 | 16 = 17.
        if (l >= 0) mask |= ShiftedBit(l);
    }
    return mask;
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer > 31 || Builtin(layer)) {
        Debug::LogError("LayerMask.SetLayerName: layer " + std::to_string(layer) + " cannot be named");
        return false;
    }
    Names()[size_t(layer)] = std::move(name);
    return true;
}

void LayerMask::ResetNames() {
    SetBuiltins(Names());
}

}  // namespace engine
