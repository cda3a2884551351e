/*
 * Keeps two maps, so a route can be turned into its code for sending and a code into its route on
 * receipt.
 */
#include "net/protocol/RouteDictionary.h"

namespace client {

void RouteDictionary::Clear() {
    m_codes.clear();
    m_routes.clear();
}

void RouteDictionary::Add(const std::string& route, uint16_t code) {
    m_codes[route] = code;
    m_routes[code] = route;
}

std::optional<uint16_t> RouteDictionary::CodeOf(const std::string& route) const {
    auto it = m_codes.find(route);
    if (it == m_codes.end()) return std::nullopt;
    return it->second;
}

// Null for an unknown code; otherwise the pointer is valid only while that entry exists.
const std::string* RouteDictionary::RouteOf(uint16_t code) const {
    auto it = m_routes.find(code);
    return it == m_routes.end() ? nullptr : &it->second;
}

}  // namespace client
