/*
 * Opens the render module's shared library on the first call, binds its entry and hands it the
 * host's callbacks. Later calls return the same module, or repeat the stored error without another
 * try.
 */
#include "engine/core/SharedLibrary.h"
#include "engine/render/RenderModule.h"

namespace engine::gfx {

const RenderModule* LoadRenderModule(std::string* error) {
    struct Loaded {
        const RenderModule* module = nullptr;
        std::unique_ptr<SharedLibrary> lib;  // stays loaded
        std::string error;
    };
    static const Loaded* loaded = [] {
        auto* l = new Loaded();
        l->lib = SharedLibrary::Open(SharedLibrary::ModulePaths(kRenderModuleFile), &l->error);
        RenderModuleEntry entry = nullptr;
        if (!l->lib || !l->lib->Bind(entry, kRenderModuleEntry, &l->error)) return l;
        // Static, so the pointer stays good if the module keeps it after the entry returns.
        static const RenderHost host{&FindShader, &Debug::Write};
        l->module = entry(&host);
        if (!l->module) l->error = std::string(kRenderModuleFile) + " refused to start";
        return l;
    }();
    if (!loaded->module && error) *error = loaded->error;
    return loaded->module;
}

}  // namespace engine::gfx
