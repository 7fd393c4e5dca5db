#include "platform/hardware/privileges.h"

#include <cerrno>
#include <initializer_list>

#include <sys/auxv.h>
#include <sys/capability.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace jex::hardware {
namespace {

uid_t installed_euid = static_cast<uid_t>(-1); // the effective user id the program was started with
bool started_raised = false;

[[noreturn]] void cannot_drop() { _exit(1); }

// Makes exactly `wanted` effective, as far as the permitted set holds them.
bool set_effective(std::initializer_list<cap_value_t> wanted) {
    cap_t caps = cap_get_proc();
    if (!caps) return false;
    cap_clear_flag(caps, CAP_EFFECTIVE);
    for (cap_value_t cap : wanted) {
        cap_flag_value_t permitted = CAP_CLEAR;
        if (cap_get_flag(caps, cap, CAP_PERMITTED, &permitted) == 0 && permitted == CAP_SET)
            cap_set_flag(caps, CAP_EFFECTIVE, 1, &cap, CAP_SET);
    }
    bool ok = cap_set_proc(caps) == 0;
    cap_free(caps);
    return ok;
}

bool effective(cap_value_t cap) {
    cap_t caps = cap_get_proc();
    if (!caps) return false;
    cap_flag_value_t value = CAP_CLEAR;
    cap_get_flag(caps, cap, CAP_EFFECTIVE, &value);
    cap_free(caps);
    return value == CAP_SET;
}

// The bounding set limits what a later exec could gain; only CAP_SETPCAP may shrink it, and an
// install with just cap_sys_rawio cannot.
void empty_bounding_set() {
    if (!set_effective({CAP_SETPCAP}) || !effective(CAP_SETPCAP)) return;
    for (cap_value_t cap = 0; prctl(PR_CAPBSET_READ, cap) >= 0; ++cap)
        if (cap_drop_bound(cap) != 0) cannot_drop();
}

// The kernel's own verdict (AT_SECURE), and the ids as a second opinion: any saved or effective
// id that is not the real one came from the program file.
bool started_with_raised_rights() {
    uid_t ruid = 0, euid = 0, suid = 0;
    gid_t rgid = 0, egid = 0, sgid = 0;
    if (getresuid(&ruid, &euid, &suid) != 0 || getresgid(&rgid, &egid, &sgid) != 0) return true;
    return getauxval(AT_SECURE) != 0 || euid != ruid || suid != ruid || egid != rgid || sgid != rgid;
}

} // namespace

void suspend_privileges() {
    started_raised = started_with_raised_rights();
    installed_euid = geteuid();
    if (getegid() != getgid() && setegid(getgid()) != 0) cannot_drop();
    if (installed_euid != getuid() && seteuid(getuid()) != 0) cannot_drop();
    if (!set_effective({})) cannot_drop();
}

bool raised_rights() { return started_raised; }

void resume_port_privilege() {
    // Without it the request is simply refused, as for any user.
    if (installed_euid != static_cast<uid_t>(-1) && installed_euid != geteuid() && seteuid(installed_euid) != 0) return;
    set_effective({CAP_SYS_RAWIO});
}

void drop_privileges() {
    empty_bounding_set();
    gid_t group = getgid();
    if (setresgid(group, group, group) != 0) cannot_drop();
    uid_t user = getuid();
    if (setresuid(user, user, user) != 0) cannot_drop();
    cap_t none = cap_init();
    if (!none) cannot_drop();
    bool ok = cap_set_proc(none) == 0;
    cap_free(none);
    if (!ok) cannot_drop();
    // Kernels before 4.3 have no ambient set (EINVAL): nothing to clear there.
    if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL) cannot_drop();
}

} // namespace jex::hardware
