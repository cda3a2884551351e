// A table of library functions bound at run time, the first time a run needs it, and kept
// for the process.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/SharedLibrary.h"

namespace engine {

template <class Api>
struct FunctionTable {
    Api api;
    std::unique_ptr<SharedLibrary> lib;  // stays loaded
    bool ok = false;
    std::string error;

    // The table; null, with `out` saying what is missing, when it did not load.
    const Api* Get(std::string* out) const {
        if (!ok && out) *out = error;
        return ok ? &api : nullptr;
    }

    // Opens `soname` and runs `bind(lib, api, &error)`, which binds the functions (and may
    // start the library) and is false, with the error set, when it cannot.
    template <class Bind>
    static const FunctionTable* Load(std::string_view soname, Bind bind) {
        auto* t = new FunctionTable();  // never freed: the functions stay in use
        t->lib = SharedLibrary::Open({soname}, &t->error);
        t->ok = t->lib && bind(*t->lib, t->api, &t->error);
        return t;
    }
};

}  // namespace engine
