#pragma once
// Gives the terminal back on every way out: the signals that end the program (SIGINT, SIGTERM,
// SIGHUP end it with 128 + the signal number) and the crashes (SIGABRT from an uncaught
// exception, SIGSEGV, ...) write a prepared reset and restore the saved terminal modes first.
#include <termios.h>

namespace jex::terminal {

// Stores the reset sequence (leave the alternate screen, cursor visible, attributes off) and the
// modes to restore on fd, then installs the handlers. Call once curses has started.
void arm_terminal_restore(int fd, const termios& saved_modes, const char* reset_sequence);

// Writes the reset and restores the modes; async-signal-safe, does nothing when not armed.
void restore_terminal_now();

// Normal exit took care of the terminal: the handlers then have nothing left to do.
void disarm_terminal_restore();

// The reset sequence of the current curses terminal, from terminfo.
void terminfo_reset_sequence(char* buffer, int size);

} // namespace jex::terminal
