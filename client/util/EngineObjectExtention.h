// The engine's null test for the scripts: none, or an engine object that has been destroyed
// (a plain reference test would miss the latter).
#pragma once

#include "engine/core/Object.h"

namespace client {

struct EngineObjectExtention {
    static bool IsNull(const engine::Ref<engine::Object>& o) { return !o; }
};

}  // namespace client
