#include "platform/graphics/presenters.h"

#include <algorithm>
#include <vector>

#include <zlib.h>

namespace jex::graphics {
namespace {

constexpr int kKittyImageId = 7;
constexpr int kKittyPlacementId = 1;
constexpr std::size_t kKittyChunk = 4096; // base64 characters per escape, the protocol's limit

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::uint8_t* data, std::size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        std::uint32_t v = static_cast<std::uint32_t>(data[i]) << 16;
        if (i + 1 < size) v |= static_cast<std::uint32_t>(data[i + 1]) << 8;
        if (i + 2 < size) v |= data[i + 2];
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < size ? kBase64[(v >> 6) & 63] : '=';
        out += i + 2 < size ? kBase64[v & 63] : '=';
    }
    return out;
}

// White on black, three bytes a pixel.
std::vector<std::uint8_t> rgb_pixels(const Surface& surface) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(Surface::kWidth * Surface::kHeight * 3));
    std::size_t o = 0;
    for (std::uint8_t byte : surface.bits())
        for (int bit = 7; bit >= 0; --bit, o += 3)
            if ((byte >> bit) & 1) rgb[o] = rgb[o + 1] = rgb[o + 2] = 0xFF;
    return rgb;
}

std::vector<std::uint8_t> deflate(const std::vector<std::uint8_t>& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK) return {};
    out.resize(size);
    return out;
}

} // namespace

PresenterKind choose_presenter(const TerminalCaps& caps) {
    if (caps.kitty) return PresenterKind::kitty;
    if (caps.sixel) return PresenterKind::sixel;
    return PresenterKind::braille;
}

std::string encode_kitty(const Surface& surface, const TerminalCaps& caps) {
    const std::vector<std::uint8_t> packed = deflate(rgb_pixels(surface));
    if (packed.empty()) return {};
    const std::string data = base64(packed.data(), packed.size());
    std::string out = "\033[H";
    out.reserve(data.size() + 200);
    for (std::size_t at = 0; at < data.size(); at += kKittyChunk) {
        const bool more = at + kKittyChunk < data.size();
        out += "\033_G";
        if (at == 0) {
            out += "a=T,i=" + std::to_string(kKittyImageId) + ",p=" + std::to_string(kKittyPlacementId) +
                   ",f=24,s=640,v=200,o=z,c=" + std::to_string(std::max(caps.columns, 1)) +
                   ",r=" + std::to_string(std::max(caps.rows, 1)) + ",C=1,q=2,";
        } else {
            out += "q=2,";
        }
        out += more ? "m=1;" : "m=0;";
        out.append(data, at, kKittyChunk);
        out += "\033\\";
    }
    return out;
}

std::string kitty_delete_sequence() { return "\033_Ga=d,d=A,q=2\033\\"; }

} // namespace jex::graphics
