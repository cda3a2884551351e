// The Lua bridge: environments (LuaEnv), C++ handles to Lua values (Value, Function),
// conversions (Stack.h), class bindings (Class.h) and the "pb" module (Pb.h).
#pragma once

#include "lua/Class.h"
#include "lua/Core.h"
#include "lua/LuaEnv.h"
#include "lua/Pb.h"
#include "lua/Stack.h"
