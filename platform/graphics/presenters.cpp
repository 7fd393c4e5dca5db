// The kitty presenter: the picture as a two-colour PNG, placed on the cells that hold it at a
// whole-number scale.
#include "platform/graphics/presenters.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/picture.h"
#include "platform/graphics/png_bilevel.h"

namespace jex::graphics {
namespace {

constexpr int kKittyImageId = 7;
constexpr int kKittyPlacementId = 1;
constexpr std::size_t kKittyChunk = 4096; // base64 characters per escape, the protocol's limit
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::string& data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    const std::size_t size = data.size();
    for (std::size_t i = 0; i < size; i += 3) {
        std::uint32_t v = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (i + 1 < size) v |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < size) v |= bytes[i + 2];
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < size ? kBase64[(v >> 6) & 63] : '=';
        out += i + 2 < size ? kBase64[v & 63] : '=';
    }
    return out;
}

// The picture's rows at the top left of the padded image, black around them.
std::string picture_png(const PictureRows& picture, const PictureFit& fit) {
    const std::size_t bytes = static_cast<std::size_t>((picture.width + 7) / 8);
    return png_bilevel(fit.image_width, fit.image_height, [&](int y, std::uint8_t* row) {
        if (y < picture.height) std::memcpy(row, picture.bits + static_cast<std::size_t>(y * picture.stride), bytes);
    });
}

} // namespace

std::string encode_kitty(const Surface& surface, const TerminalCaps& caps) {
    const PictureFit fit = fit_kitty(caps);
    if (fit.width == 0) return {};
    static std::vector<std::uint8_t> storage;
    PictureRows picture = picture_rows(surface, fit, storage);
    const std::string png = picture_png(picture, fit);
    if (png.empty()) return {};
    const std::string data = base64(png);
    std::string out = "\033[H";
    out.reserve(data.size() + 200);
    for (std::size_t at = 0; at < data.size(); at += kKittyChunk) {
        const bool more = at + kKittyChunk < data.size();
        out += "\033_G";
        if (at == 0) {
            out += "a=T,i=" + std::to_string(kKittyImageId) + ",p=" + std::to_string(kKittyPlacementId) +
                   ",f=100,c=" + std::to_string(fit.columns) + ",r=" + std::to_string(fit.rows) + ",C=1,q=2,";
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

std::string tmux_passthrough(const std::string& sequence) {
    std::string out = "\033Ptmux;";
    out.reserve(sequence.size() + 16);
    for (char c : sequence) {
        if (c == '\033') out += '\033';
        out += c;
    }
    out += "\033\\";
    return out;
}

} // namespace jex::graphics
