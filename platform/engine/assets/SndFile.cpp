/*
 * Binds the listed libsndfile functions at run time into one shared table; a single function that
 * cannot be bound fails the whole table.
 */
#include "engine/assets/SndFile.h"

#include "engine/core/FunctionTable.h"

namespace engine {

const SndFile* SndFile::Load(std::string* error) {
    static const auto* table = FunctionTable<SndFile>::Load(
        "libsndfile.so.1", [](const SharedLibrary& lib, SndFile& api, std::string* e) {
#define VORNIX_SNDFILE_BIND(f) \
    if (!lib.Bind(api.f, #f, e)) return false;
            VORNIX_SNDFILE_FUNCTIONS(VORNIX_SNDFILE_BIND)
#undef VORNIX_SNDFILE_BIND
            return true;
        });
    return table->Get(error);
}

}  // namespace engine
