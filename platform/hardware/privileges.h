#pragma once
// The raised rights of an install that may reach the ports: set-user-ID root, or a file
// capability (cap_sys_rawio). The program needs them for one moment only, to ask the kernel
// for the ports; every file it opens, the configuration included, is opened with the user's
// own rights.
namespace jex::hardware {

// First thing at start-up: the effective user and group ids back to the real ones, no
// capability effective. The saved user id and the permitted capabilities stay, for
// resume_port_privilege.
void suspend_privileges();

// Whether the program was started with rights its user does not have: set-user-ID or
// set-group-ID, or a file capability (the kernel's secure-execution mode). Root itself, or a
// user the kernel grants nothing, has none. Known from suspend_privileges on.
bool raised_rights();

// Just for the port request: the installed effective user id again, and CAP_SYS_RAWIO alone
// effective when permitted.
void resume_port_privilege();

// For good: every user and group id the real one, every capability set empty (the bounding
// set too where CAP_SETPCAP allows it). Ends the program if the kernel will not let it drop
// them.
void drop_privileges();

} // namespace jex::hardware
