// Libraries opened at run time, when a run first needs them: the window, rendering, sound,
// decoding and web libraries stay out of a run that does not use them. A library stays loaded
// until the process ends.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SharedLibrary {
public:
    // The first of `names` (sonames or paths) that loads; null, with `error` naming the
    // library and why, when none does.
    static std::unique_ptr<SharedLibrary> Open(std::initializer_list<std::string_view> names,
                                               std::string* error);
    static std::unique_ptr<SharedLibrary> Open(const std::vector<std::string>& names, std::string* error);
    ~SharedLibrary() = default;  // never closed: code of the library may still be running
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    const std::string& name() const { return m_name; }
    void* Symbol(const char* symbol) const;

    // Binds `fn` to the function `symbol`; false, with `error` naming it, when it is missing.
    template <class Fn>
    bool Bind(Fn& fn, const char* symbol, std::string* error) const {
        fn = reinterpret_cast<Fn>(Symbol(symbol));
        if (!fn && error) *error = m_name + " has no " + symbol;
        return fn != nullptr;
    }

    // Where a module of this build (`file`, e.g. "vornix-render.so") is looked for: beside
    // the executable, then in ../lib/vornix from its folder (the installed layout).
    static std::vector<std::string> ModulePaths(std::string_view file);

private:
    SharedLibrary() = default;
    void* m_handle = nullptr;
    std::string m_name;
};

}  // namespace engine
