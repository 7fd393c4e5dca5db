// The port instructions the trap answers, and the ones it must refuse to guess at.
#include <gtest/gtest.h>

#include <vector>

#include "tools/porttrap/port_instruction.h"

namespace jex::porttrap {
namespace {

TEST(PortTrapDecode, OneByteFormsDecodeEverythingElseIsRefused) {
    struct Case {
        std::vector<std::uint8_t> code;
        bool valid, is_in, port_in_dx;
        int immediate, length;
    } cases[] = {
        {{0xEC, 0x90}, true, true, true, 0, 1},        // in al, dx
        {{0xEE, 0x90}, true, false, true, 0, 1},       // out dx, al
        {{0xE4, 0x61}, true, true, false, 0x61, 2},    // in al, 0x61
        {{0xE6, 0x80}, true, false, false, 0x80, 2},   // out 0x80, al
        {{0xE4}, false, false, false, 0, 0},           // immediate cut off
        {{0xED}, false, false, false, 0, 0},           // in eax, dx
        {{0xEF}, false, false, false, 0, 0},           // out dx, eax
        {{0xE5, 0x10}, false, false, false, 0, 0},     // in eax, imm8
        {{0xE7, 0x10}, false, false, false, 0, 0},     // out imm8, eax
        {{0x66, 0xED}, false, false, false, 0, 0},     // in ax, dx
        {{0x66, 0xEF}, false, false, false, 0, 0},     // out dx, ax
        {{0x6C}, false, false, false, 0, 0},           // insb
        {{0xF3, 0x6E}, false, false, false, 0, 0},     // rep outsb
        {{0xFA}, false, false, false, 0, 0},           // cli
        {{0xF4}, false, false, false, 0, 0},           // hlt
    };
    for (const auto& c : cases) {
        PortInstruction in = decode_port_instruction(c.code.data(), c.code.size());
        std::string where = describe_code(0x401000, c.code.data(), c.code.size());
        EXPECT_EQ(in.valid, c.valid) << where;
        if (!c.valid) continue;
        EXPECT_EQ(in.is_in, c.is_in) << where;
        EXPECT_EQ(in.port_in_dx, c.port_in_dx) << where;
        EXPECT_EQ(in.immediate, c.immediate) << where;
        EXPECT_EQ(in.length, c.length) << where;
    }
    const std::uint8_t word_out[] = {0x66, 0xEF, 0x90};
    EXPECT_EQ(describe_code(0x401a2b, word_out, 3), "0x401a2b: 66 ef 90");
}

} // namespace
} // namespace jex::porttrap
