// Built-in resources: assets shipped as plain files beside the executable, in the
// folder "Resources" of the built-in folder, loaded by path without extension
// ("UI/Prefabs/UIRoot" finds "Resources/UI/Prefabs/UIRoot.prefab"). The file's extension
// gives its type as in packages. Loaded resources are cached until UnloadAll or a world
// reset.
#pragma once

#include <string>

#include "engine/core/Object.h"

namespace engine {

class Resources {
public:
    static Object* Load(const std::string& path);
    template <class T>
    static T* Load(const std::string& path) {
        return dynamic_cast<T*>(Load(path));
    }
    static void UnloadAll();
    // The folder searched (default: <built-in folder>/Resources).
    static std::string Folder();
    static void SetFolder(std::string folder);
};

}  // namespace engine
