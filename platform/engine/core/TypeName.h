#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// The unqualified class name of a type ("AssetBundleManager" for client::AssetBundleManager).
std::string ClassNameOf(const std::type_info& t);

template <class T>
const std::string& ClassName() {
    static const std::string n = ClassNameOf(typeid(T));
    return n;
}

}  // namespace engine
