// The Lua API as files, generated from the bound classes (lua::BoundClasses): a definition
// file for the Lua language server and the reference part of docs/lua-api.md. Both are
// sorted, so the same bindings always give the same bytes.
#pragma once

#include <string>

namespace client {

// The names of the files WriteLuaApi writes into its folder.
inline constexpr const char* kLuaDefinitionFile = "vornix.d.lua";
inline constexpr const char* kLuaReferenceFile = "lua-api-reference.md";
// The marker lines around the generated reference in docs/lua-api.md.
inline constexpr const char* kLuaReferenceBegin =
    "<!-- lua-api reference: begin (scripts/lua-api writes this part) -->";
inline constexpr const char* kLuaReferenceEnd = "<!-- lua-api reference: end -->";

// Binds everything into a scratch Lua state once, so the record is complete.
void RecordLuaBindings();

// The definition file ("---@meta" first) and the reference markdown of what is bound.
std::string LuaDefinitions();
std::string LuaReference();

// `markdown` with the text between its two marker lines replaced by `reference`; false (and
// `error`) when the markers are missing or out of order.
bool SpliceLuaReference(const std::string& markdown, const std::string& reference, std::string& out,
                        std::string& error);

// Writes both files into `dir` (created when missing) and, when `docFile` is not empty,
// splices the reference into it. False with one line in `error` on failure.
bool WriteLuaApi(const std::string& dir, const std::string& docFile, std::string& error);

}  // namespace client
