// Any configuration file: the reader must not crash or overrun, and the ports it derives must
// come from the file's values or the defaults (checked against an independent derivation).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board_config.h"
#include "platform/screen/script_backend.h"

namespace {

void write_config(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(jex::kConfigFileName, "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static std::string dir = "/tmp/jexlogic-fuzz-config-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    if (chdir(dir.c_str()) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static jex::screen::ScriptBackend console;
    jex::screen::install_console(&console);
    write_config(data, size);
    jex::read_config();
    const auto& c = jex::board_config;
    const auto& p = jex::board_ports;
    if (p.port_a != c.port_base) std::abort();
    if (p.port_b != static_cast<std::uint16_t>(p.port_a + c.port_spacing)) std::abort();
    if (p.port_c != static_cast<std::uint16_t>(p.port_b + c.port_spacing)) std::abort();
    if (p.port_cntrl != static_cast<std::uint16_t>(p.port_c + c.port_spacing)) std::abort();
    if (console.reads != 0) std::abort(); // a file that opens asks for nothing
    return 0;
}
