// paint for the scripts: brushes as values, paint surfaces, change counters, the screen
// painter and the decal painter.
#include <optional>

#include "bindings/Bindings.h"
#include "engine/core/MonoBehaviour.h"
#include "lua/Class.h"
#include "paint/ChangeCounter.h"
#include "paint/DecalPainter.h"
#include "paint/PaintSurface.h"
#include "paint/ScreenPainter.h"

namespace client::bindings {

using namespace engine;
using namespace paint;

// Exposes the paint types to scripts: two enums, the brush as a plain value with writable fields,
// and four component classes. Only the brush gets a constructor here. Scripts build a brush,
// adjust its fields and work with the surfaces, counters and painters through the methods and
// properties bound below.
void RegisterPaint(lua_State* L) {
    lua::Enum(L, "Game", "ChangeReference", kChangeReferenceNames);
    lua::Enum(L, "Game", "ChangeChannels", kChangeChannelsNames);
    lua::Class<Brush>(L, "Game", "PaintBrush")
        .Constructor([](std::optional<float> size, std::optional<float> hardness, std::optional<Color> color,
                        std::optional<bool> erase) {
            // Starting from a default Brush keeps the defaults in one place, the Brush type. If
            // only hardness is given, size and color keep their default values and erase is false.
            Brush b;
            b.size = size.value_or(b.size);
            b.hardness = hardness.value_or(b.hardness);
            b.color = color.value_or(b.color);
            // Unlike the other three, erase falls back to a literal false and not to the value the
            // default Brush holds.
            b.erase = erase.value_or(false);
            return b;
        })
        .Field("size", &Brush::size)
        .Field("hardness", &Brush::hardness)
        .Field("color", &Brush::color)
        .Field("erase", &Brush::erase);
    lua::Class<PaintSurface, Component>(L, "Game", "PaintSurface")
        .Describe()
        .Property("texture", &PaintSurface::texture)
        .Method("Paint", &PaintSurface::Paint)
        .Method("PaintStroke", &PaintSurface::PaintStroke);
    lua::Class<ChangeCounter, Component>(L, "Game", "ChangeCounter")
        .Describe()
        .Property("count", &ChangeCounter::count)
        .Property("total", &ChangeCounter::total)
        .Method("Recount", &ChangeCounter::Recount);
    lua::Class<ScreenPainter, MonoBehaviour>(L, "Game", "ScreenPainter")
        .Describe()
        .Property("painting", &ScreenPainter::painting);
    lua::Class<DecalPainter, MonoBehaviour>(L, "Game", "DecalPainter")
        .Describe()
        .Method("Paint", [](DecalPainter& d, Vector3 point, std::optional<float> angle) {
            // An omitted angle means 0, and the script receives whatever the painter's own Paint
            // returns.
            return d.Paint(point, angle.value_or(0));
        });
}

}  // namespace client::bindings
