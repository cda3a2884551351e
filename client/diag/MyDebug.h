// A minimal immediate-mode overlay of named status lines (MyDebug.Add(name, message)).
#pragma once

#include <string>
#include <vector>

#include "engine/ui/GUI.h"

namespace client {

class MyDebug : public engine::GUIBehaviour {
public:
    template <class M>
    static void Describe(M& m) {
        m.Static("Add", &MyDebug::Add)
            .StaticProperty(
                "isShow", [] { return isShow; }, [](bool v) { isShow = v; });
    }

    MyDebug() = default;
    MyDebug(const MyDebug& o) : engine::GUIBehaviour(o), ScrollPos(o.ScrollPos) {}

    // Sets the line `name` to `message`, adding it at the end when the name is new.
    static void Add(const std::string& name, const std::string& message);

    static inline std::vector<std::string> names, messages;
    static inline bool isShow = true;
    engine::Vector2 ScrollPos{0, 0};
    // The overlay's scale: the screen's smaller side against 720 pixels.
    static float Scale();

protected:
    void OnGUI() override;
};

}  // namespace client
