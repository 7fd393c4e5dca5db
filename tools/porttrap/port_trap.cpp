#include "tools/porttrap/port_trap.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <unordered_map>

#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/simboard/simboard.h"
#include "tools/porttrap/port_instruction.h"
#include "tools/porttrap/recording_bus.h"

namespace jex::porttrap {
namespace {

constexpr unsigned kSyscallStop = SIGTRAP | 0x80;

const char* refused_syscall_name(long nr) {
    switch (nr) {
    case SYS_fork: return "fork";
    case SYS_vfork: return "vfork";
    case SYS_clone: return "clone";
    case SYS_clone3: return "clone3";
    case SYS_execve: return "execve";
    case SYS_execveat: return "execveat";
    default: return nullptr;
    }
}

// The fields of /proc/PID/status that say which rights a process holds, by name.
std::string status_field(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name + ":", 0) != 0) continue;
        std::string value = line.substr(name.size() + 1);
        for (char& c : value)
            if (c == '\t') c = ' ';
        std::size_t start = value.find_first_not_of(' ');
        return start == std::string::npos ? std::string() : value.substr(start);
    }
    return "?";
}

// In the child, before it becomes the user: a mount namespace of its own in which /etc is the
// machine's /etc with a writable layer over it (in `scratch`), holding jexlogic/ports as a bind
// mount of the list.
bool show_ports_list(const std::string& list, const std::filesystem::path& scratch) {
    const std::string upper = scratch / "upper", work = scratch / "work";
    const std::string layers = "lowerdir=/etc,upperdir=" + upper + ",workdir=" + work;
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (mount("overlay", "/etc", "overlay", 0, layers.c_str()) != 0) return false;
    umask(022);
    if (mkdir("/etc/jexlogic", 0755) != 0 && errno != EEXIST) return false;
    if (chown("/etc/jexlogic", 0, 0) != 0 || chmod("/etc/jexlogic", 0755) != 0) return false;
    if (access(list.c_str(), F_OK) != 0) return true; // the folder without a list
    const int placeholder = open("/etc/jexlogic/ports", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (placeholder < 0) return false;
    close(placeholder);
    return mount(list.c_str(), "/etc/jexlogic/ports", nullptr, MS_BIND, nullptr) == 0;
}

[[noreturn]] void start_child(const TrapOptions& options, const std::filesystem::path& scratch) {
    // Before the user changes: the kernel judges a file capability of a traced program by the
    // rights of whoever asked to be traced, and those must be the trap's.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
    if (options.ports_list && !show_ports_list(*options.ports_list, scratch)) _exit(kNoPortsList);
    if (options.set_user_id_from) {
        gid_t g = static_cast<gid_t>(*options.set_user_id_from);
        if (setgroups(0, nullptr) != 0 || setresgid(g, g, g) != 0 || setresuid(*options.set_user_id_from, 0, 0) != 0) _exit(126);
    }
    if (options.user) {
        gid_t g = static_cast<gid_t>(*options.user);
        if (setgroups(0, nullptr) != 0 || setresgid(g, g, g) != 0 || setresuid(*options.user, *options.user, *options.user) != 0)
            _exit(126);
    }
    std::vector<char*> argv;
    for (const auto& arg : options.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    raise(SIGSTOP);
    execv(argv[0], argv.data());
    _exit(127);
}

class Tracer {
public:
    Tracer(const TrapOptions& options, TrapReport& report)
        : options_(options), report_(report), board_(options.config, options.ports), bus_(board_, report.trace) {}

    void run(pid_t pid);

private:
    int on_stop(int status);
    void on_syscall();
    void on_syscall_entry(const __ptrace_syscall_info& info);
    void fake_port_request(const __ptrace_syscall_info& info);
    void record_open(const char* call, std::uint64_t path_address);
    struct Code {
        PortInstruction instruction;
        std::string where; // address and bytes, for a report
    };
    int on_segv();
    Code read_code(std::uint64_t address);
    bool answer(const PortInstruction& in, user_regs_struct& regs, const std::string& where);
    void record_rights(const char* when);
    void refuse(const std::string& what);
    std::string read_string(std::uint64_t address);
    bool allowed(std::uint16_t port) const;

    const TrapOptions& options_;
    TrapReport& report_;
    simboard::SimBoard board_;
    RecordingBus bus_; // the board, each access recorded in the report's trace
    pid_t pid_ = -1;
    bool exec_done_ = false;
    bool started_recorded_ = false;
    std::optional<long> fake_result_; // what the skipped ioperm/iopl returns
    std::unordered_map<std::uint64_t, Code> decoded_;
};

void Tracer::run(pid_t pid) {
    pid_ = pid;
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_ || !WIFSTOPPED(status)) {
        report_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return;
    }
    ptrace(PTRACE_SETOPTIONS, pid_, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
    int deliver = 0;
    for (;;) {
        ptrace(PTRACE_SYSCALL, pid_, nullptr, deliver);
        pid_t waited;
        while ((waited = waitpid(pid_, &status, __WALL)) < 0 && errno == EINTR) {}
        if (waited != pid_) break;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (report_.failure.empty())
                report_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return;
        }
        deliver = on_stop(status);
    }
}

// Returns the signal to deliver when the program resumes.
int Tracer::on_stop(int status) {
    unsigned sig = WSTOPSIG(status);
    if (sig == kSyscallStop) {
        on_syscall();
        return 0;
    }
    if (sig == SIGTRAP && (status >> 16) == PTRACE_EVENT_EXEC) {
        if (exec_done_) refuse("the program executed another program");
        exec_done_ = true;
        return 0;
    }
    if (sig == SIGSEGV) return on_segv();
    if (sig == SIGSTOP && !exec_done_) return 0;
    return static_cast<int>(sig);
}

void Tracer::on_syscall() {
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof info, &info) <= 0) return;
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
        on_syscall_entry(info);
        return;
    }
    if (info.op == PTRACE_SYSCALL_INFO_EXIT && fake_result_) {
        user_regs_struct regs{};
        ptrace(PTRACE_GETREGS, pid_, nullptr, &regs);
        regs.rax = static_cast<unsigned long long>(*fake_result_);
        ptrace(PTRACE_SETREGS, pid_, nullptr, &regs);
        fake_result_.reset();
    }
}

void Tracer::on_syscall_entry(const __ptrace_syscall_info& info) {
    long nr = static_cast<long>(info.entry.nr);
    if (!exec_done_) return; // the trap's own exec of the program
    if (const char* name = refused_syscall_name(nr)) {
        refuse(std::string("the program called ") + name);
        return;
    }
    if (nr == SYS_ioperm || nr == SYS_iopl) fake_port_request(info);
    if (nr == SYS_exit_group) record_rights("exit");
    if (nr == SYS_open) record_open("open", info.entry.args[0]);
    if (nr == SYS_openat || nr == SYS_openat2) record_open("open", info.entry.args[1]);
}

// The request never reaches the kernel (the call number is made invalid), so the program gets
// no real port access whoever runs it; the answer is set when the call returns.
void Tracer::fake_port_request(const __ptrace_syscall_info& info) {
    char line[64];
    long result = 0;
    if (info.entry.nr == SYS_ioperm) {
        auto from = info.entry.args[0], num = info.entry.args[1], on = info.entry.args[2];
        std::snprintf(line, sizeof line, "ioperm %04llx %llu %llu", static_cast<unsigned long long>(from),
                      static_cast<unsigned long long>(num), static_cast<unsigned long long>(on));
        if (from + num > options_.ioperm_limit) result = -EINVAL;
    } else {
        std::snprintf(line, sizeof line, "iopl %llu", static_cast<unsigned long long>(info.entry.args[0]));
    }
    if (options_.refuse_ports && result == 0) result = -EPERM;
    report_.events.push_back(line);
    record_rights("request");
    user_regs_struct regs{};
    ptrace(PTRACE_GETREGS, pid_, nullptr, &regs);
    regs.orig_rax = static_cast<unsigned long long>(-1);
    ptrace(PTRACE_SETREGS, pid_, nullptr, &regs);
    fake_result_ = result;
}

void Tracer::record_open(const char* call, std::uint64_t path_address) {
    report_.events.push_back(std::string(call) + " " + read_string(path_address) + " uid " + status_field(pid_, "Uid") +
                             " capeff " + status_field(pid_, "CapEff"));
}

std::string Tracer::read_string(std::uint64_t address) {
    std::string out;
    for (std::uint64_t at = address; out.size() < 4096; at += sizeof(long)) {
        errno = 0;
        long word = ptrace(PTRACE_PEEKDATA, pid_, at, nullptr);
        if (errno != 0) break;
        const char* bytes = reinterpret_cast<const char*>(&word);
        for (std::size_t i = 0; i < sizeof word; ++i) {
            if (bytes[i] == '\0') return out;
            out += bytes[i];
        }
    }
    return out;
}

int Tracer::on_segv() {
    user_regs_struct regs{};
    ptrace(PTRACE_GETREGS, pid_, nullptr, &regs);
    // Code does not change under the program, so each instruction is read and decoded once.
    auto known = decoded_.find(regs.rip);
    if (known == decoded_.end()) known = decoded_.emplace(regs.rip, read_code(regs.rip)).first;
    const Code& code = known->second;
    // A port instruction touches no memory, so at one the fault is the missing port permission;
    // anything else is a crash or an instruction the trap does not emulate.
    if (!code.instruction.valid) {
        siginfo_t si{};
        ptrace(PTRACE_GETSIGINFO, pid_, nullptr, &si);
        refuse((si.si_code == SI_KERNEL ? "trapping instruction that is not a byte IN/OUT at " : "SIGSEGV (crash) at ") + code.where);
        return 0;
    }
    if (!answer(code.instruction, regs, code.where)) return 0;
    regs.rip += static_cast<unsigned long long>(code.instruction.length);
    ptrace(PTRACE_SETREGS, pid_, nullptr, &regs);
    return 0;
}

Tracer::Code Tracer::read_code(std::uint64_t address) {
    std::uint8_t bytes[16] = {};
    for (std::size_t i = 0; i < sizeof bytes; i += sizeof(long)) {
        errno = 0;
        long word = ptrace(PTRACE_PEEKTEXT, pid_, address + i, nullptr);
        if (errno == 0) std::memcpy(bytes + i, &word, sizeof word);
    }
    return {decode_port_instruction(bytes, sizeof bytes), describe_code(address, bytes, 8)};
}

bool Tracer::answer(const PortInstruction& in, user_regs_struct& regs, const std::string& where) {
    auto port = static_cast<std::uint16_t>(in.port_in_dx ? (regs.rdx & 0xFFFF) : in.immediate);
    if (!allowed(port)) {
        char text[64];
        std::snprintf(text, sizeof text, "%s port %04x outside the board's four ports at ", in.is_in ? "IN from" : "OUT to", port);
        refuse(text + where);
        return false;
    }
    if (!started_recorded_) record_rights("started");
    started_recorded_ = true;
    if (in.is_in)
        regs.rax = (regs.rax & ~0xFFULL) | bus_.read(port);
    else
        bus_.write(port, static_cast<std::uint8_t>(regs.rax & 0xFF));
    return true;
}

// The rights the program holds, from the kernel's view: as it asks for ports, once start-up is
// over (the first port access comes only after the bus is installed) and as it exits.
void Tracer::record_rights(const char* when) {
    for (const char* field : {"Uid", "Gid", "CapInh", "CapPrm", "CapEff", "CapBnd", "CapAmb"})
        report_.events.push_back(std::string(when) + " " + field + " " + status_field(pid_, field));
}

void Tracer::refuse(const std::string& what) {
    if (report_.failure.empty()) report_.failure = what;
    report_.events.push_back("failure " + what);
    report_.status = kTrapFailure;
    kill(pid_, SIGKILL);
}

bool Tracer::allowed(std::uint16_t port) const {
    const BoardPorts& p = options_.ports;
    return port == p.port_a || port == p.port_b || port == p.port_c || port == p.port_cntrl;
}

// Every trapped access is a round trip between the program and the trap; on one CPU it needs no
// wake-up across CPUs, which makes it some three times faster.
void share_one_cpu() {
    int cpu = sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
}

} // namespace

TrapReport run_trapped(const TrapOptions& options) {
    TrapReport report;
    if (options.argv.empty()) return report;
    // The layers of the overlaid /etc, when there is a ports list to show.
    std::filesystem::path scratch;
    if (options.ports_list) {
        char name[] = "/tmp/porttrap-etc-XXXXXX";
        if (!mkdtemp(name)) return report;
        scratch = name;
        std::error_code ignored;
        std::filesystem::create_directory(scratch / "upper", ignored);
        std::filesystem::create_directory(scratch / "work", ignored);
    }
    share_one_cpu();
    pid_t pid = fork();
    if (pid == 0) start_child(options, scratch);
    if (pid >= 0) {
        Tracer tracer(options, report);
        tracer.run(pid);
    }
    if (!scratch.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
    if (report.status == kNoPortsList && report.failure.empty()) report.failure = "the ports list could not be shown to the program";
    return report;
}

} // namespace jex::porttrap
