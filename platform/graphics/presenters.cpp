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

// A PNG in escapes of at most one chunk each, the first with the given control keys.
void append_chunks(std::string& out, const std::string& control, const std::string& png) {
    const std::string data = base64(png);
    for (std::size_t at = 0; at < data.size(); at += kKittyChunk) {
        const bool more = at + kKittyChunk < data.size();
        out += "\033_G";
        out += at == 0 ? control : "q=2,";
        out += more ? "m=1;" : "m=0;";
        out.append(data, at, kKittyChunk);
        out += "\033\\";
    }
}

std::string whole_frame(const PictureRows& picture, const PictureFit& fit) {
    const std::string png = picture_png(picture, fit);
    if (png.empty()) return {};
    std::string out = "\033[H";
    out.reserve(png.size() * 4 / 3 + 200);
    append_chunks(out, "a=T,i=" + std::to_string(kKittyImageId) + ",p=" + std::to_string(kKittyPlacementId) +
                           ",f=100,c=" + std::to_string(fit.columns) + ",r=" + std::to_string(fit.rows) + ",C=1,q=2,",
                  png);
    return out;
}

// Rows top to bottom-1 and bytes left to right-1 of the picture that changed.
struct Change {
    int top, bottom, left, right;
};

// The changed bytes of each row, grouped into rectangles of consecutive changed rows.
std::vector<Change> changes(const PictureRows& picture, const KittyShown& shown) {
    std::vector<Change> out;
    const int bytes = (picture.width + 7) / 8;
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* now = picture.bits + static_cast<std::size_t>(y * picture.stride);
        const std::uint8_t* was = shown.bits.data() + static_cast<std::size_t>(y * shown.stride);
        if (std::memcmp(now, was, static_cast<std::size_t>(bytes)) == 0) continue;
        int left = 0, right = bytes;
        while (now[left] == was[left]) ++left;
        while (now[right - 1] == was[right - 1]) --right;
        if (!out.empty() && out.back().bottom == y) {
            Change& c = out.back();
            c.bottom = y + 1;
            c.left = std::min(c.left, left);
            c.right = std::max(c.right, right);
        } else {
            out.push_back({y, y + 1, left, right});
        }
    }
    return out;
}

// One changed rectangle edited into the image's frame as a PNG of its own.
void append_edit(std::string& out, const PictureRows& picture, const Change& c) {
    const int x = c.left * 8;
    const int width = std::min(c.right * 8, picture.width) - x;
    const std::size_t bytes = static_cast<std::size_t>(c.right - c.left);
    const std::string png = png_bilevel(width, c.bottom - c.top, [&](int y, std::uint8_t* row) {
        std::memcpy(row, picture.bits + static_cast<std::size_t>((c.top + y) * picture.stride + c.left), bytes);
    });
    append_chunks(out, "a=f,i=" + std::to_string(kKittyImageId) + ",r=1,x=" + std::to_string(x) + ",y=" +
                           std::to_string(c.top) + ",f=100,q=2,",
                  png);
}

void remember(const PictureRows& picture, const PictureFit& fit, KittyShown& shown) {
    shown.fit = fit;
    shown.stride = picture.stride;
    shown.bits.assign(picture.bits, picture.bits + static_cast<std::size_t>(picture.height * picture.stride));
}

} // namespace

std::string encode_kitty(const Surface& surface, const TerminalCaps& caps) {
    const PictureFit fit = fit_kitty(caps);
    if (fit.width == 0) return {};
    static std::vector<std::uint8_t> storage;
    return whole_frame(picture_rows(surface, fit, storage), fit);
}

std::string encode_kitty_update(const Surface& surface, const TerminalCaps& caps, KittyShown& shown) {
    const PictureFit fit = fit_kitty(caps);
    if (fit.width == 0) return {};
    static std::vector<std::uint8_t> storage;
    const PictureRows picture = picture_rows(surface, fit, storage);
    std::string out;
    if (shown.fit.width == 0 || fit != shown.fit) {
        out = whole_frame(picture, fit);
    } else {
        // Edits while they are small; a new window of samples is cheaper as a whole frame.
        const std::vector<Change> changed = changes(picture, shown);
        long area = 0;
        for (const Change& c : changed) area += static_cast<long>(c.bottom - c.top) * (c.right - c.left);
        if (area * 4 > static_cast<long>(picture.height) * picture.stride) {
            out = whole_frame(picture, fit);
        } else {
            for (const Change& c : changed) append_edit(out, picture, c);
        }
    }
    remember(picture, fit, shown);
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
