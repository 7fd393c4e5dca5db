#include "tools/porttrap/port_instruction.h"

#include <cstdio>

namespace jex::porttrap {

PortInstruction decode_port_instruction(const std::uint8_t* code, std::size_t size) {
    PortInstruction in;
    if (size < 1) return in;
    // Only byte-wide transfers exist on the board; word forms (E5/E7/ED/EF, 0x66 prefix), string
    // forms and prefixes are left invalid so the caller reports them.
    switch (code[0]) {
    case 0xE4: in.is_in = true; [[fallthrough]];
    case 0xE6:
        if (size < 2) return in;
        in.immediate = code[1];
        in.length = 2;
        break;
    case 0xEC: in.is_in = true; [[fallthrough]];
    case 0xEE:
        in.port_in_dx = true;
        in.length = 1;
        break;
    default: return in;
    }
    in.valid = true;
    return in;
}

std::string describe_code(std::uint64_t address, const std::uint8_t* code, std::size_t size) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx:", static_cast<unsigned long long>(address));
    std::string out = text;
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(text, sizeof text, " %02x", code[i]);
        out += text;
    }
    return out;
}

} // namespace jex::porttrap
