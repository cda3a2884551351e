#pragma once

#include <map>

namespace client {

// A map from T1 to inner maps from T2 to T3.
template <class T1, class T2, class T3>
class MultiKeyDictionary : public std::map<T1, std::map<T2, T3>> {
public:
    // The inner map for key1, created empty when absent.
    std::map<T2, T3>& operator[](const T1& key1) { return std::map<T1, std::map<T2, T3>>::operator[](key1); }

    // True when the inner map for key1 exists and holds key2; creates nothing.
    bool ContainsKey(const T1& key1, const T2& key2) const {
        auto it = this->find(key1);
        return it != this->end() && it->second.count(key2) != 0;
    }
};

}  // namespace client
