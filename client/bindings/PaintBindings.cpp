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

void RegisterPaint(lua_State* L) {
    lua::Enum(L, "Game", "ChangeReference", kChangeReferenceNames);
    lua::Enum(L, "Game", "ChangeChannels", kChangeChannelsNames);
    lua::Class<Brush>(L, "Game", "PaintBrush").Describe();
    lua::Class<PaintSurface, Component>(L, "Game", "PaintSurface").Describe();
    lua::Class<ChangeCounter, Component>(L, "Game", "ChangeCounter").Describe();
    lua::Class<ScreenPainter, MonoBehaviour>(L, "Game", "ScreenPainter").Describe();
    lua::Class<DecalPainter, MonoBehaviour>(L, "Game", "DecalPainter").Describe();
}

}  // namespace client::bindings
