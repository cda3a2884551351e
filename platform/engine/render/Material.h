// Materials: a shader name and named colour, float, vector and texture properties.
// The main colour is the property "_Color".
#pragma once

#include <map>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace engine {

// Properties live in four maps, one per value type, each keyed by name. A setter touches only its
// own map, so one name can hold, say, a float and a texture at once.
class Material : public Object {
public:
    // The base gets a copy of the name first; only then is the parameter moved into m_shader.
    // Bases are initialised before members, so the move cannot empty it too early.
    explicit Material(std::string shaderName = "Standard")
        : Object(shaderName), m_shader(std::move(shaderName)) {}
    Material(const Material& o) = default;

    const std::string& shader() const { return m_shader; }
    void SetShader(std::string s) { m_shader = std::move(s); }

    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    Texture* mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(Texture* t) { SetTexture("_MainTex", t); }

    // Tells a property that was set from one that merely reads as its default. A texture set to
    // null still counts, because SetTexture stores the entry.
    bool HasProperty(const std::string& n) const {
        return m_colors.count(n) || m_floats.count(n) || m_vectors.count(n) || m_textures.count(n);
    }
    // Looks up with find, since operator[] would add an entry and make HasProperty true. An unset
    // colour reads as white.
    Color GetColor(const std::string& n) const {
        auto it = m_colors.find(n);
        return it == m_colors.end() ? Color::white() : it->second;
    }
    void SetColor(const std::string& n, Color c) { m_colors[n] = c; }
    float GetFloat(const std::string& n) const {
        auto it = m_floats.find(n);
        return it == m_floats.end() ? 0.0f : it->second;
    }
    void SetFloat(const std::string& n, float v) { m_floats[n] = v; }
    Vector4 GetVector(const std::string& n) const {
        auto it = m_vectors.find(n);
        return it == m_vectors.end() ? Vector4(0) : it->second;
    }
    void SetVector(const std::string& n, Vector4 v) { m_vectors[n] = v; }
    Texture* GetTexture(const std::string& n) const {
        auto it = m_textures.find(n);
        return it == m_textures.end() ? nullptr : it->second.get();
    }
    void SetTexture(const std::string& n, Texture* t) { m_textures[n] = Ref<Texture>(t); }

    // These are references to the live maps, so later setters show through them.
    const std::map<std::string, Color>& colors() const { return m_colors; }
    const std::map<std::string, float>& floats() const { return m_floats; }
    const std::map<std::string, Vector4>& vectors() const { return m_vectors; }
    const std::map<std::string, Ref<Texture>>& textures() const { return m_textures; }

    int renderQueue = 2000;

private:
    std::string m_shader;
    std::map<std::string, Color> m_colors;
    std::map<std::string, float> m_floats;
    std::map<std::string, Vector4> m_vectors;
    std::map<std::string, Ref<Texture>> m_textures;
};

}  // namespace engine
