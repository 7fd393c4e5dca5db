#include "platform/hardware/hardware_bus.h"

#include <cerrno>
#include <array>

#include "platform/hardware/privileges.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define JEX_HAVE_PORT_IO 1
#endif

namespace jex::hardware {
namespace {

class PortIoBus final : public ports::Bus {
public:
    explicit PortIoBus(const BoardPorts& ports) : allowed_{ports.port_a, ports.port_b, ports.port_c, ports.port_cntrl} {}

    void write(std::uint16_t address, std::uint8_t value) override {
#if JEX_HAVE_PORT_IO
        if (allowed(address)) outb(value, address);
#else
        (void)address, (void)value;
#endif
    }
    std::uint8_t read(std::uint16_t address) override {
#if JEX_HAVE_PORT_IO
        if (allowed(address)) return inb(address);
#else
        (void)address;
#endif
        return 0xFF;
    }
    // User space cannot mask hardware interrupts; the counting window simply runs unmasked.
    void mask_interrupts(bool) override {}

private:
    // Only the four ports granted by ioperm are ever touched.
    bool allowed(std::uint16_t address) const {
        for (auto port : allowed_)
            if (port == address) return true;
        return false;
    }
    std::array<std::uint16_t, 4> allowed_;
};

bool request_ports(const BoardPorts& ports) {
#if JEX_HAVE_PORT_IO
    bool needs_iopl = false;
    for (std::uint16_t port : {ports.port_a, ports.port_b, ports.port_c, ports.port_cntrl}) {
        if (ioperm(port, 1, 1) == 0) continue;
        // Kernels before 2.6.8 grant single ports only below 0x400 and answer EINVAL above.
        // There the I/O privilege level is the only way, and it opens every port of the machine.
        if (port > 0x3FF && errno == EINVAL) {
            needs_iopl = true;
            continue;
        }
        return false;
    }
    return !needs_iopl || iopl(3) == 0;
#else
    (void)ports;
    return false;
#endif
}

} // namespace

ports::Bus* open_board_ports(const BoardPorts& ports) {
    resume_port_privilege();
    bool granted = request_ports(ports);
    drop_privileges();
    if (!granted) return nullptr;
    static PortIoBus bus(ports);
    return &bus;
}

} // namespace jex::hardware
