// The one place that knows both the Lua host and the bindings: it hands the bindings over
// before main() runs, so the host and every program linking the client see them.
#include "bindings/Bindings.h"
#include "script/LuaManager.h"

namespace {
[[maybe_unused]] const bool kBindingsHandedOver =
    (client::LuaManager::SetBindings(&client::RegisterLuaBindings), true);
}  // namespace
