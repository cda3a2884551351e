// Base of every texture (2D textures, render textures).
#pragma once

#include <algorithm>

#include "engine/core/Object.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture : public Object {
public:
    explicit Texture(std::string name = {}) : Object(std::move(name)) {}

    template <class M>
    static void Describe(M& m) {
        m.Property("width", &Texture::width).Property("height", &Texture::height);
    }
    virtual int width() const = 0;
    virtual int height() const = 0;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    // Texels changed since the renderer last uploaded the texture, in the texture's own
    // rows: a rectangle, or everything when the change is not known more closely.
    struct Region {
        int x = 0, y = 0, w = 0, h = 0;
    };
    void MarkChanged(Region r) {
        if (m_changedAll || r.w <= 0 || r.h <= 0) return;
        if (m_changed.w <= 0) {
            m_changed = r;
            return;
        }
        int x1 = std::max(m_changed.x + m_changed.w, r.x + r.w),
            y1 = std::max(m_changed.y + m_changed.h, r.y + r.h);
        m_changed.x = std::min(m_changed.x, r.x), m_changed.y = std::min(m_changed.y, r.y);
        m_changed.w = x1 - m_changed.x, m_changed.h = y1 - m_changed.y;
    }
    void MarkAllChanged() { m_changedAll = true; }
    // For the renderer: true when everything changed, else the changed rectangle (possibly
    // empty); resets the record.
    bool TakeChanged(Region& r) {
        bool all = m_changedAll;
        r = m_changed;
        m_changedAll = false;
        m_changed = {};
        return all;
    }

private:
    bool m_changedAll = true;
    Region m_changed;
};

}  // namespace engine
