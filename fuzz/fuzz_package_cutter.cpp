// Package framing: any byte stream, cut into reads of any sizes, gives back exactly the
// packages it holds; re-encoding them reproduces the consumed bytes.
#include <cstdlib>

#include "net/protocol/PackageProtocol.h"

using namespace client;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t chunk = 1 + data[0] % 64;  // read size
    std::span<const uint8_t> stream(data + 1, size - 1);
    PackageCutter cutter;
    Bytes reencoded;
    for (size_t i = 0; i < stream.size(); i += chunk) {
        size_t n = std::min(chunk, stream.size() - i);
        cutter.Feed(stream.subspan(i, n), [&](Package&& p) {
            Bytes e = PackageProtocol::Encode(PackageType(p.type), p.body);
            if (e.empty() || e[0] != p.type) std::abort();
            reencoded.insert(reencoded.end(), e.begin(), e.end());
        });
    }
    if (reencoded.size() + cutter.buffered() != stream.size()) std::abort();
    if (!std::equal(reencoded.begin(), reencoded.end(), stream.begin())) std::abort();
    return 0;
}
