// The handshake answer parser: any text gives a result or one of the two error texts.
#include <cstdlib>
#include <cstring>

#include "net/protocol/HandShakeService.h"

using namespace client;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto r = HandShakeService::Parse(std::span<const uint8_t>(data, size));
    if (!r.ok() && r.error != HandShakeService::INVALID_JSON && r.error != HandShakeService::HANDSHAKE_ERROR)
        std::abort();
    if (r.ok() && (r.heartbeat < 0 || r.heartbeat > 24 * 3600)) std::abort();
    return 0;
}
