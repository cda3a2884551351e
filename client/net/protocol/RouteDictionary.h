// Route names and their 16-bit codes, from the handshake's "sys"."dict".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace client {

class RouteDictionary {
public:
    void Clear();
    void Add(const std::string& route, uint16_t code);
    std::optional<uint16_t> CodeOf(const std::string& route) const;
    const std::string* RouteOf(uint16_t code) const;
    size_t size() const { return m_codes.size(); }

private:
    std::unordered_map<std::string, uint16_t> m_codes;
    std::unordered_map<uint16_t, std::string> m_routes;
};

}  // namespace client
