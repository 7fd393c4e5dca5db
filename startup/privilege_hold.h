#pragma once
// Start-up's first step: a build that may reach real ports suspends any raised right (set-user-ID
// root, a file capability) until attach_board asks for the ports; other builds do nothing.
namespace jex::startup {

void hold_back_privileges();

} // namespace jex::startup
