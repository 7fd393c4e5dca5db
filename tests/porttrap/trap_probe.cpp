// trap_probe MODE: asks for the ports 0x390..0x393 (and 0x60..0x63), then does one thing, for
// the port trap's own tests: "bytes" and "immediate" are answered, the rest must be refused.
#include <sys/io.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (ioperm(0x390, 4, 1) != 0 || ioperm(0x60, 4, 1) != 0) return 3;
    if (std::strcmp(mode, "bytes") == 0) {
        outb(0x82, 0x393);
        return inb(0x391) == 0xFF ? 0 : 4;
    }
    if (std::strcmp(mode, "immediate") == 0) {
        unsigned char value;
        asm volatile("inb $0x61, %0" : "=a"(value));
        asm volatile("outb %0, $0x63" : : "a"(static_cast<unsigned char>(0x9B)));
        return 0;
    }
    if (std::strcmp(mode, "word") == 0) outw(0x1234, 0x390);
    if (std::strcmp(mode, "outside") == 0) outb(0x55, 0x394);
    if (std::strcmp(mode, "cli") == 0) asm volatile("cli");
    if (std::strcmp(mode, "crash") == 0) *static_cast<volatile int*>(nullptr) = 1;
    if (std::strcmp(mode, "fork") == 0) {
        pid_t child = fork();
        if (child == 0) _exit(0);
        waitpid(child, nullptr, 0);
    }
    if (std::strcmp(mode, "exec") == 0) execl("/bin/true", "true", static_cast<char*>(nullptr));
    return 0;
}
