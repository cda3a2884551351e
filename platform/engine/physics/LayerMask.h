// The 32 layers of game objects: names and bit masks.
// Built-in layers: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI";
// the others are named by the project (SetLayerName) or stay unnamed.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int v) : value(v) {}
    constexpr operator int() const { return value; }

    // GetMask(name, ...) is bound beside (any number of names).
    template <class M>
    static void Describe(M& m) {
        m.Static("NameToLayer", [](const std::string& n) {
             return NameToLayer(n);
         }).Static("LayerToName", &LayerMask::LayerToName);
    }

    // The layer named `name`, or -1 when no layer has that name (the empty name included).
    static int NameToLayer(std::string_view name);
    // The name of layer `layer` ("" when unnamed or out of range).
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    // The single-layer mask 1 << layer with the shift count taken modulo 32, so layer -1
    // (an unknown name) gives the bit of layer 31.
    static constexpr int ShiftedBit(int layer) { return int(1u << (unsigned(layer) & 31u)); }

    // Names a layer (3 and 6..31; the other built-in layers keep their names). False
    // (and one error line) for a reserved or out-of-range layer.
    static bool SetLayerName(int layer, std::string name);
    // Forgets the project's names (back to the built-in ones).
    static void ResetNames();
};

}  // namespace engine
