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

#if JEX_HAVE_PORT_IO
// A refused request keeps nothing: the ports granted before the refusal are given back.
bool give_back(const std::array<std::uint16_t, 4>& granted, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) ioperm(granted[i], 1, 0);
    return false;
}
#endif

bool request_ports(const BoardPorts& ports, bool all_ports_allowed, bool& needs_iopl) {
#if JEX_HAVE_PORT_IO
    const std::array<std::uint16_t, 4> wanted{ports.port_a, ports.port_b, ports.port_c, ports.port_cntrl};
    std::array<std::uint16_t, 4> granted{};
    std::size_t count = 0;
    for (std::uint16_t port : wanted) {
        if (ioperm(port, 1, 1) == 0) {
            granted[count++] = port;
            continue;
        }
        // Kernels before 2.6.8 grant single ports only below 0x400 and answer EINVAL above.
        // There the I/O privilege level is the only way, and it opens every port of the machine.
        if (port > 0x3FF && errno == EINVAL) {
            needs_iopl = true;
            continue;
        }
        needs_iopl = false;
        return give_back(granted, count);
    }
    if (!needs_iopl || (all_ports_allowed && iopl(3) == 0)) return true;
    return give_back(granted, count);
#else
    (void)ports, (void)all_ports_allowed, (void)needs_iopl;
    return false;
#endif
}

} // namespace

PortAccess open_board_ports(const BoardPorts& ports, bool all_ports_allowed) {
    resume_port_privilege();
    bool needs_iopl = false;
    const bool granted = request_ports(ports, all_ports_allowed, needs_iopl);
    drop_privileges();
    if (!granted) return {nullptr, needs_iopl && !all_ports_allowed};
    static PortIoBus bus(ports);
    return {&bus, false};
}

} // namespace jex::hardware
