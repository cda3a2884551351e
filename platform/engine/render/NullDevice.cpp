/*
 * Keeps records of textures, meshes, programs and passes instead of drawing, so that tests can
 * inspect them. All handles come from one counter starting at 1, so they are unique across kinds
 * and 0 stays free for none. Draws collect under the latest pass until ClearFrame empties the
 * list.
 */
#include "engine/render/NullDevice.h"

#include "engine/render/Shaders.h"

namespace engine::gfx {

uint32_t NullDevice::CreateTexture(int width, int height, PixelFormat format, const void*) {
    uint32_t id = m_next++;
    // Creation counts as one upload of the whole area, even when the pixels are null.
    textures[id] = {width, height, format, 1, {0, 0, width, height}};
    return id;
}

void NullDevice::UpdateTexture(uint32_t texture, IntRect region, const void*, int) {
    auto it = textures.find(texture);
    if (it == textures.end()) return;
    ++it->second.uploads;
    it->second.lastRegion = region;
}

uint32_t NullDevice::CreateMesh() {
    uint32_t id = m_next++;
    meshes[id] = {};
    return id;
}

void NullDevice::UpdateMesh(uint32_t mesh, const Vertex*, size_t vertexCount, const uint32_t*,
                            size_t indexCount, bool) {
    auto it = meshes.find(mesh);
    if (it == meshes.end()) return;
    it->second.vertices = vertexCount;
    it->second.indices = indexCount;
    ++it->second.uploads;
}

uint32_t NullDevice::Program(std::string_view shaderName, uint32_t features) {
    // The key holds the found table entry's name, so requested names that resolve to the same
    // entry share a handle.
    std::pair<std::string, uint32_t> key(FindShader(shaderName).name, features);
    auto it = m_programs.find(key);
    if (it != m_programs.end()) return it->second;
    uint32_t id = m_next++;
    m_programs.emplace(std::move(key), id);
    return id;
}

uint32_t NullDevice::CreateTarget(uint32_t, int, int) {
    return m_next++;
}

uint32_t NullDevice::CreateDepthTarget(int size, uint32_t& depthTexture) {
    ++depthTargets;
    // Two handles are used: with the counter at 5, the depth texture gets 5 and the returned
    // target is 6.
    depthTexture = m_next++;
    textures[depthTexture] = {size, size, PixelFormat::R8, 1, {0, 0, size, size}};
    return m_next++;
}

void NullDevice::Draw(const DrawItem& item) {
    // A draw with no pass begun opens a default one, since back() needs a non-empty list.
    if (passes.empty()) passes.push_back({});
    passes.back().draws.push_back(item);
}

std::string NullDevice::ProgramName(uint32_t program) const {
    for (auto& [key, id] : m_programs)
        if (id == program) return key.first;
    return {};
}

uint32_t NullDevice::ProgramFeatures(uint32_t program) const {
    for (auto& [key, id] : m_programs)
        if (id == program) return key.second;
    return 0;
}

size_t NullDevice::drawCount() const {
    size_t n = 0;
    for (auto& p : passes) n += p.draws.size();
    return n;
}

}  // namespace engine::gfx
