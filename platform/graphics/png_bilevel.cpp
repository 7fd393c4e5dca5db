// Two-colour PNGs: one-bit greyscale rows, compressed with zlib. The compressor's state is
// kept between pictures (a reset, not a new allocation of a quarter megabyte each time): a
// cursor step of the kitty presenter writes two small pictures.
#include "platform/graphics/png_bilevel.h"

#include <algorithm>
#include <vector>

#include <zlib.h>

namespace jex::graphics {
namespace {

// Below this many bytes of rows a small window and hash table do as well as the full ones and
// cost a fraction to reset.
constexpr std::size_t kSmallPicture = 4096;

class Deflater {
public:
    Deflater(int window_bits, int memory_level) {
        ready_ = deflateInit2(&z_, 6, Z_DEFLATED, window_bits, memory_level, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() {
        if (ready_) deflateEnd(&z_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The zlib stream of data appended to out; false on failure.
    bool compress(const std::vector<std::uint8_t>& data, std::string& out) {
        if (!ready_ || deflateReset(&z_) != Z_OK) return false;
        const std::size_t at = out.size();
        out.resize(at + deflateBound(&z_, static_cast<uLong>(data.size())));
        z_.next_in = const_cast<Bytef*>(data.data());
        z_.avail_in = static_cast<uInt>(data.size());
        z_.next_out = reinterpret_cast<Bytef*>(out.data() + at);
        z_.avail_out = static_cast<uInt>(out.size() - at);
        const bool done = deflate(&z_, Z_FINISH) == Z_STREAM_END;
        out.resize(done ? out.size() - z_.avail_out : at);
        return done;
    }

private:
    z_stream z_{};
    bool ready_ = false;
};

void append_u32(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// Length, type and data of a chunk are in place from `start` on; its CRC follows them.
void close_chunk(std::string& out, std::size_t start) {
    const std::size_t data = out.size() - start - 8;
    for (int i = 0; i < 4; ++i) out[start + static_cast<std::size_t>(i)] = static_cast<char>(data >> (24 - 8 * i));
    const auto* typed = reinterpret_cast<const Bytef*>(out.data() + start + 4);
    append_u32(out, static_cast<std::uint32_t>(crc32(0, typed, static_cast<uInt>(data + 4))));
}

std::size_t open_chunk(std::string& out, const char* type) {
    const std::size_t start = out.size();
    out.append(4, '\0');
    out += type;
    return start;
}

} // namespace

std::string png_bilevel(int width, int height, const std::function<void(int, std::uint8_t*)>& fill) {
    std::string out;
    if (width <= 0 || height <= 0) return out;
    // Each row: filter type 0 (none: one-bit rows gain nothing from filters), then the bits.
    const std::size_t bytes = static_cast<std::size_t>(width + 7) / 8;
    static std::vector<std::uint8_t> rows;
    rows.assign(static_cast<std::size_t>(height) * (bytes + 1), 0);
    for (int y = 0; y < height; ++y) fill(y, rows.data() + static_cast<std::size_t>(y) * (bytes + 1) + 1);

    out = "\x89PNG\r\n\x1a\n";
    std::size_t chunk = open_chunk(out, "IHDR");
    append_u32(out, static_cast<std::uint32_t>(width));
    append_u32(out, static_cast<std::uint32_t>(height));
    out += std::string("\x01\x00\x00\x00\x00", 5); // one bit of grey, deflate, no filters, not interlaced
    close_chunk(out, chunk);
    chunk = open_chunk(out, "IDAT");
    static Deflater small(9, 1), large(15, 8);
    if (!(rows.size() <= kSmallPicture ? small : large).compress(rows, out)) return {};
    close_chunk(out, chunk);
    close_chunk(out, open_chunk(out, "IEND"));
    return out;
}

} // namespace jex::graphics
