/*
 * Gets a type's bare class name by demangling its runtime name, or keeping the raw name when that
 * fails, and stripping the qualifiers.
 */
#include "engine/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string ClassNameOf(const std::type_info& t) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status),
                                             std::free);
    std::string full = status == 0 && d ? d.get() : t.name();
    // Drop template arguments, then namespaces.
    size_t lt = full.find('<');
    // This cut comes before the search for "::": a::Box<b::Item> becomes a::Box, then Box, where
    // searching first would give "Item>".
    if (lt != std::string::npos) full.resize(lt);
    size_t colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace engine
