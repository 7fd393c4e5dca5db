#pragma once
// Session archives no zip tool writes, built byte by byte, for the tests and benchmarks of the
// session reader's bounds.
#include <cstdint>
#include <string>

namespace jexcap::testing {

// The bytes of a zip whose central directory names `copies` logic chunks that all point at
// the one stored chunk: what no zip tool writes, and what makes a small file unpack for hours.
inline std::string shared_chunks(int copies, std::size_t chunk_bytes) {
    std::string out, directory;
    auto u16 = [](std::string& s, unsigned v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>(v >> 8); };
    auto u32 = [&](std::string& s, std::uint32_t v) { u16(s, v & 0xFFFF), u16(s, v >> 16); };
    auto crc32 = [](const std::string& data) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char c : data) {
            crc ^= c;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    auto local = [&](const std::string& name, const std::string& data) {
        const auto offset = static_cast<std::uint32_t>(out.size());
        u32(out, 0x04034b50), u16(out, 20), u16(out, 0), u16(out, 0), u32(out, 0), u32(out, crc32(data));
        u32(out, static_cast<std::uint32_t>(data.size())), u32(out, static_cast<std::uint32_t>(data.size()));
        u16(out, static_cast<unsigned>(name.size())), u16(out, 0), out += name, out += data;
        return offset;
    };
    int entries = 0;
    auto central = [&](const std::string& name, const std::string& data, std::uint32_t offset) {
        u32(directory, 0x02014b50), u16(directory, 20), u16(directory, 20), u16(directory, 0), u16(directory, 0);
        u32(directory, 0), u32(directory, crc32(data)), u32(directory, static_cast<std::uint32_t>(data.size()));
        u32(directory, static_cast<std::uint32_t>(data.size())), u16(directory, static_cast<unsigned>(name.size()));
        u16(directory, 0), u16(directory, 0), u16(directory, 0), u16(directory, 0), u32(directory, 0), u32(directory, offset);
        directory += name;
        ++entries;
    };
    const std::string meta = "[device 1]\ncapturefile=logic-1\ntotal probes=8\nunitsize=1\n", chunk(chunk_bytes, '\x01');
    central("version", "2", local("version", "2"));
    central("metadata", meta, local("metadata", meta));
    const std::uint32_t at = local("logic-1-1", chunk);
    for (int n = 1; n <= copies; ++n) central("logic-1-" + std::to_string(n), chunk, at);
    const auto directory_at = static_cast<std::uint32_t>(out.size());
    out += directory;
    u32(out, 0x06054b50), u16(out, 0), u16(out, 0), u16(out, static_cast<unsigned>(entries));
    u16(out, static_cast<unsigned>(entries)), u32(out, static_cast<std::uint32_t>(directory.size())), u32(out, directory_at);
    u16(out, 0);
    return out;
}

} // namespace jexcap::testing
