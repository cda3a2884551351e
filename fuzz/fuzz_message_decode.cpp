// Message decoding: any body either decodes or is refused with a reason; a decoded request
// or notify encodes back to the same bytes.
#include <cstdlib>

#include "net/protocol/MessageProtocol.h"

using namespace client;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RouteDictionary dict = [] {
        RouteDictionary d;
        d.Add("area.chat", 1);
        d.Add("onChat", 2);
        d.Add("connector.entry", 0x0102);
        return d;
    }();
    std::span<const uint8_t> in(data, size);
    std::string error;
    auto m = MessageProtocol::Decode(in, dict, error);
    if (!m) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (m->body.size() > size) std::abort();
    if (m->type == MessageType::MSG_REQUEST || m->type == MessageType::MSG_NOTIFY) {
        // Plain routes that the dictionary also holds go compressed on the way back, and a
        // varint may have been written with redundant groups: compare only canonical inputs.
        bool inDict = dict.CodeOf(m->route).has_value();
        if (m->compressed == inDict) {
            auto back = MessageProtocol::Encode(m->type, m->id, m->route, m->body, dict);
            if (!back) std::abort();
            Bytes canonicalId;
            MessageProtocol::WriteVarint(canonicalId, m->id);
            size_t idLen = MessageProtocol::HasId(m->type) ? canonicalId.size() : 0;
            size_t pos = 1;
            uint32_t id = 0;
            bool canonical = !MessageProtocol::HasId(m->type) ||
                             (MessageProtocol::ReadVarint(in, pos, id) && pos - 1 == idLen);
            if (canonical && !std::equal(back->begin(), back->end(), in.begin(), in.end())) std::abort();
        }
    }
    return 0;
}
