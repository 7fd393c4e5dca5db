#pragma once
// The port instructions a program of the hardware build executes: the one-byte IN and OUT forms,
// with the port as an 8-bit immediate or in DX. Anything else that traps is not ours to answer.
#include <cstddef>
#include <cstdint>
#include <string>

namespace jex::porttrap {

struct PortInstruction {
    bool valid = false;       // one of IN AL,imm8 / IN AL,DX / OUT imm8,AL / OUT DX,AL
    bool is_in = false;
    bool port_in_dx = false;
    std::uint8_t immediate = 0; // the port of the imm8 forms
    int length = 0;             // bytes to step over
};

// Decodes the instruction starting at code[0] (size bytes are available).
PortInstruction decode_port_instruction(const std::uint8_t* code, std::size_t size);

// "0x401a2b: 66 ef 90 ..." for failure reports.
std::string describe_code(std::uint64_t address, const std::uint8_t* code, std::size_t size);

} // namespace jex::porttrap
