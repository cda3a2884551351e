/*
 * Holds RGBA pixels in rows from the bottom up and converts them from and to PNG with libpng's
 * simplified API. Reading has two steps: BeginRead checks the header, then FinishRead allocates
 * and decodes. A texture from FromPNGOnDemand starts with only its size and the PNG bytes; pixel
 * reads and single pixel writes decode them first, while calls that replace all pixels drop them.
 * SetPixel32, SetPixels32 and Fill leave the version alone, so Apply or ApplyRegion must follow
 * for renderers to notice.
 */
#include "engine/render/Texture2D.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/render/Sprite.h"

namespace engine {

Texture2D::Texture2D(int width, int height, std::string name) : Texture(std::move(name)) {
    Resize(width, height);
}

// A copy shares PNG bytes still to be decoded, but each texture decodes them into its own pixels.
// The default sprite is left out because it refers to the source texture; the copy makes its own
// when asked.
Texture2D::Texture2D(const Texture2D& o)
    : Texture(o),
      m_width(o.m_width),
      m_height(o.m_height),
      m_pixels(o.m_pixels),
      m_png(o.m_png),
      m_version(o.m_version) {}

Texture2D::~Texture2D() = default;

void Texture2D::Resize(int width, int height) {
    // Otherwise the next read would decode the old PNG over the cleared pixels.
    DropPending();
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_pixels.assign(size_t(m_width) * size_t(m_height), Color32{0, 0, 0, 0});
    ++m_version;
}

namespace {

// Reads the PNG's header into `img` and checks its size against maxImageSide and the data's
// length; the reason when it is refused (img freed), else empty.
std::string BeginRead(png_image& img, const uint8_t* data, size_t size, int maxSide) {
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    // When there is no data libpng is not called, so the message stays empty and the general text
    // below is used.
    if (!data || size == 0 || !png_image_begin_read_from_memory(&img, data, size)) {
        std::string why = img.message[0] ? img.message : "not a PNG image";
        png_image_free(&img);
        return why;
    }
    // Set after the header is read, because that call stores the file's own format here. Whatever
    // the file holds, libpng then converts to four bytes per pixel, matching Color32.
    img.format = PNG_FORMAT_RGBA;
    // The header's size is checked before anything is allocated for the pixels.
    const png_uint_32 side = png_uint_32(std::max(0, maxSide));
    std::string why;
    if (img.width == 0 || img.height == 0) {
        why = "the image has no pixels";
    } else if (side > 0 && (img.width > side || img.height > side)) {
        why = std::to_string(img.width) + " x " + std::to_string(img.height) + " pixels, more than " +
              std::to_string(side) + " a side (maxImageSide)";
    } else {
        // Deflate packs at most 1032 bytes into one: the data of even a 1-bit image of this
        // size cannot be shorter than this.
        const uint64_t leastRaw = uint64_t(img.height) * (1 + (uint64_t(img.width) + 7) / 8);
        // Each row has a filter byte and at least one bit per pixel. For 8192 x 8192 that is 8192
        // * 1025 = 8396800 bytes, so fewer than 8136 bytes of data are refused.
        if (uint64_t(size) < leastRaw / 1032)
            why = "the data is too short for " + std::to_string(img.width) + " x " +
                  std::to_string(img.height) + " pixels";
    }
    // When nothing is wrong, img keeps its libpng state, and the caller must go on to FinishRead
    // or free it.
    if (!why.empty()) png_image_free(&img);
    return why;
}

// Decodes the pixels of a header read by BeginRead (row 0 at the bottom); frees `img`.
bool FinishRead(png_image& img, std::vector<Color32>& pixels, std::string* error) {
    pixels.assign(size_t(img.width) * img.height, Color32{});
    // A negative row stride stores the PNG's top row last: row 0 of the texture is the bottom.
    png_int_32 stride = -png_int_32(PNG_IMAGE_ROW_STRIDE(img));
    // Even with a negative stride, libpng expects the start of the buffer, not its last row.
    if (png_image_finish_read(&img, nullptr, pixels.data(), stride, nullptr)) return true;
    if (error) *error = img.message[0] ? img.message : "corrupt PNG data";
    png_image_free(&img);
    return false;
}

}  // namespace

bool Texture2D::LoadImage(const uint8_t* data, size_t size, std::string* error) {
    png_image img;
    if (std::string why = BeginRead(img, data, size, maxImageSide.load()); !why.empty()) {
        if (error) *error = why;
        return false;
    }
    // Decoding into a local vector keeps the texture as it was if the pixel data turns out
    // corrupt.
    std::vector<Color32> pixels;
    if (!FinishRead(img, pixels, error)) return false;
    DropPending();
    m_width = int(img.width);
    m_height = int(img.height);
    m_pixels = std::move(pixels);
    // The old sprite's rectangle has the old size. Pointers handed out by defaultSprite() before
    // this are no longer valid.
    m_defaultSprite.reset();
    ++m_version;
    return true;
}

std::unique_ptr<Texture2D> Texture2D::FromPNG(const std::vector<uint8_t>& png, std::string* error) {
    auto t = std::make_unique<Texture2D>(0, 0);
    if (!t->LoadImage(png, error)) return nullptr;
    return t;
}

std::unique_ptr<Texture2D> Texture2D::FromPNGOnDemand(std::vector<uint8_t>&& png, std::string* error) {
    png_image img;
    if (std::string why = BeginRead(img, png.data(), png.size(), maxImageSide.load()); !why.empty()) {
        if (error) *error = why;
        return nullptr;
    }
    // This releases libpng's read state only; width and height can still be read below.
    png_image_free(&img);
    auto t = std::make_unique<Texture2D>(0, 0);
    t->m_width = int(img.width);
    t->m_height = int(img.height);
    // From here until the first decode m_pixels is empty although the size is set, so code that
    // indexes it must check m_png first. The bytes are moved only now, so a refused PNG stays with
    // the caller.
    t->m_png = std::make_shared<const std::vector<uint8_t>>(std::move(png));
    return t;
}

void Texture2D::DecodePending() const {
    // Callers make sure m_png is set. Taking it out of the member first means one attempt only: a
    // corrupt image is not decoded and logged again on each read.
    std::shared_ptr<const std::vector<uint8_t>> png = std::move(m_png);
    m_png.reset();
    png_image img;
    // With no limit here, lowering maxImageSide after the load does not make the texture fail.
    std::string why = BeginRead(img, png->data(), png->size(), 0);  // its size was checked at load
    if (why.empty() && (int(img.width) != m_width || int(img.height) != m_height)) {
        png_image_free(&img);
        why = "the image changed its size";
    }
    if (why.empty() && FinishRead(img, m_pixels, &why)) return;
    Debug::LogError("Texture " + name() + ": cannot decode its PNG (" + why + "); it stays transparent");
    // A failed decode may have left some rows filled, so all pixels are cleared, and their count
    // again matches the size.
    m_pixels.assign(size_t(m_width) * size_t(m_height), Color32{0, 0, 0, 0});
}

std::vector<uint8_t> Texture2D::EncodeToPNG(bool fast) const {
    if (m_width == 0 || m_height == 0) return {};
    if (m_png) DecodePending();
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(m_width);
    img.height = png_uint_32(m_height);
    img.format = PNG_FORMAT_RGBA;
    if (fast) img.flags |= PNG_IMAGE_FLAG_FAST;
    png_int_32 stride = -png_int_32(PNG_IMAGE_ROW_STRIDE(img));
    png_alloc_size_t size = 0;
    // This runs the whole compression once just to learn the size; the call below runs it again to
    // store the bytes.
    if (!png_image_write_get_memory_size(img, size, 0, m_pixels.data(), stride, nullptr)) return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, m_pixels.data(), stride, nullptr)) return {};
    out.resize(size);
    return out;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    if (m_png) DecodePending();
    // Must come before the clamps, whose upper bound would be -1 for an empty texture.
    if (m_pixels.empty()) return {};
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    return m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
}

Color Texture2D::GetPixel(int x, int y) const {
    Color32 c = GetPixel32(x, y);
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    // Writes outside the texture are ignored, whereas reads are clamped to the edge.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    // Decoding first keeps the rest of the image, and no later decode can overwrite this pixel.
    if (m_png) DecodePending();
    m_pixels[size_t(y) * size_t(m_width) + size_t(x)] = c;
}

void Texture2D::SetPixel(int x, int y, Color c) {
    // Rounds to the nearest step: 0.5 gives 127.5, stored as 128.
    auto q = [](float v) { return uint8_t(std::lround(math::Clamp01(v) * 255.0f)); };
    SetPixel32(x, y, {q(c.r), q(c.g), q(c.b), q(c.a)});
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    if (m_png) DecodePending();
    if (m_pixels.empty()) return Color::clear();
    // Texel centres lie at half positions, hence the - 0.5. With width 4, u = 0.5 gives fx = 1.5,
    // an even blend of texels 1 and 2. At u = 0, fx is -0.5 and x0 is -1, which GetPixel clamps to
    // 0, so the edge colour comes out unblended.
    float fx = math::Clamp01(u) * float(m_width) - 0.5f, fy = math::Clamp01(v) * float(m_height) - 0.5f;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - float(x0), ty = fy - float(y0);
    Color a = Color::Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    Color b = Color::Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return Color::Lerp(a, b, ty);
}

void Texture2D::SetPixels32(std::vector<Color32> pixels) {
    // A vector of the wrong size is ignored without an error, which keeps m_pixels at width *
    // height.
    if (pixels.size() != size_t(m_width) * size_t(m_height)) return;
    DropPending();
    m_pixels = std::move(pixels);
}

void Texture2D::Fill(Color32 c) {
    DropPending();
    m_pixels.assign(size_t(m_width) * size_t(m_height), c);
}

Sprite* Texture2D::defaultSprite() {
    if (!m_defaultSprite) m_defaultSprite = Sprite::Create(this, Rect(0, 0, float(m_width), float(m_height)));
    return m_defaultSprite.get();
}

}  // namespace engine
