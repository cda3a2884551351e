/*
 * Turns the handshake answer into a heartbeat interval and a route dictionary, or into an error
 * text. Checks run from the outer object inwards and the first failure returns at once, so a
 * failed Result may hold values read earlier; test ok() before using it.
 */
#include "net/protocol/HandShakeService.h"

#include <nlohmann/json.hpp>

namespace client {

HandShakeService::Result HandShakeService::Parse(std::span<const uint8_t> body) {
    Result r;
    auto j = nlohmann::json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) {
        r.error = INVALID_JSON;
        return r;
    }
    auto code = j.find("code");
    auto sys = j.find("sys");
    // The type is tested before get, so a code sent as the string "200" fails here instead of
    // throwing.
    if (code == j.end() || sys == j.end() || !code->is_number_integer() || code->get<int64_t>() != 200 ||
        !sys->is_object()) {
        r.error = HANDSHAKE_ERROR;
        return r;
    }
    if (auto hb = sys->find("heartbeat"); hb != sys->end()) {
        // The limit of one day, 86400 seconds, also keeps the cast to int lossless.
        if (!hb->is_number_integer() || hb->get<int64_t>() < 0 || hb->get<int64_t>() > 24 * 3600) {
            r.error = HANDSHAKE_ERROR;
            return r;
        }
        r.heartbeat = int(hb->get<int64_t>());
    }
    if (auto dict = sys->find("dict"); dict != sys->end()) {
        if (!dict->is_object()) {
            r.error = HANDSHAKE_ERROR;
            return r;
        }
        for (auto it = dict->begin(); it != dict->end(); ++it) {
            const auto& v = it.value();
            // Codes must fit 16 bits: 65536 fails the whole handshake instead of wrapping to 0.
            if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 0xFFFF) {
                r.error = HANDSHAKE_ERROR;
                return r;
            }
            r.dict.Add(it.key(), uint16_t(v.get<int64_t>()));
        }
    }
    return r;
}

}  // namespace client
