// A render device that draws nothing and records what it was asked to do, for tests of
// the frame renderer's logic (passes, batches, state, uploads).
#pragma once

#include <map>
#include <string>

#include "engine/render/RenderDevice.h"

namespace engine::gfx {

class NullDevice final : public RenderDevice {
public:
    struct TextureRecord {
        int width = 0, height = 0;
        PixelFormat format = PixelFormat::RGBA8;
        int uploads = 0;     // full uploads and region updates
        IntRect lastRegion;  // of the last upload
    };
    struct MeshRecord {
        size_t vertices = 0, indices = 0;
        int uploads = 0;
    };
    struct PassRecord {
        PassDesc desc;
        std::vector<DrawItem> draws;
    };

    int maxTextureSize() const override { return maxSize; }
    uint32_t CreateTexture(int width, int height, PixelFormat format, const void* pixels) override;
    void UpdateTexture(uint32_t texture, IntRect region, const void* pixels, int rowLength) override;
    void SetSampling(uint32_t, bool, bool) override {}
    void DestroyTexture(uint32_t texture) override { textures.erase(texture); }
    uint32_t CreateMesh() override;
    void UpdateMesh(uint32_t mesh, const Vertex* vertices, size_t vertexCount, const uint32_t* indices,
                    size_t indexCount, bool dynamic) override;
    void DestroyMesh(uint32_t mesh) override { meshes.erase(mesh); }
    uint32_t Program(std::string_view shaderName) override { return Program(shaderName, 0); }
    uint32_t Program(std::string_view shaderName, uint32_t features) override;
    uint32_t CreateTarget(uint32_t colorTexture, int width, int height) override;
    uint32_t CreateDepthTarget(int size, uint32_t& depthTexture) override;
    void DestroyTarget(uint32_t) override {}
    void SetScreenSize(int width, int height) override { screen = {0, 0, width, height}; }
    void BeginPass(const PassDesc& pass) override { passes.push_back({pass, {}}); }
    void SetLights(const Lights& l) override { lights = l; }
    void Draw(const DrawItem& item) override;
    bool ReadPixels(uint32_t, IntRect, std::vector<Color32>&) override { return false; }
    void Present() override { ++presents; }

    // The shader table entry of a program handle ("" for none), and its feature bits.
    std::string ProgramName(uint32_t program) const;
    uint32_t ProgramFeatures(uint32_t program) const;
    size_t drawCount() const;
    void ClearFrame() { passes.clear(); }

    int maxSize = 4096;
    std::map<uint32_t, TextureRecord> textures;
    std::map<uint32_t, MeshRecord> meshes;
    std::vector<PassRecord> passes;
    Lights lights;
    IntRect screen;
    int presents = 0;
    int depthTargets = 0;

private:
    uint32_t m_next = 1;
    std::map<std::pair<std::string, uint32_t>, uint32_t> m_programs;  // (name, features)
};

}  // namespace engine::gfx
