// Text assets: the raw bytes of a package entry (scripts, tables, configs), also
// readable as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class TextAsset final : public Object {
public:
    template <class M>
    static void Describe(M& m) {
        m.Property("text", &TextAsset::text).Property("bytes", &TextAsset::bytes);
    }

    explicit TextAsset(std::vector<uint8_t> bytes = {}, std::string name = {})
        : Object(std::move(name)), m_bytes(std::move(bytes)) {}
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    std::string text() const { return std::string(m_bytes.begin(), m_bytes.end()); }
    std::string_view textView() const {
        return {reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()};
    }

private:
    std::vector<uint8_t> m_bytes;
};

}  // namespace engine
