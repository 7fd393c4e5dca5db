/*
 * Plays queued keys to the code under test and keeps counters and the current graphics surface for
 * a test to inspect.
 */
#include "platform/screen/script_backend.h"

#include "console/key_codes.h"

namespace jex::screen {

std::uint16_t ScriptBackend::read_key() {
    // Runs before the empty check, so it is also called for the read that throws.
    if (on_read) on_read(*this);
    if (keys_.empty()) throw KeysExhausted();
    std::uint16_t key = keys_.front();
    keys_.pop_front();
    ++reads;
    generation_at_last_read = screen_.generation();
    return key;
}

bool ScriptBackend::key_waiting() {
    ++key_waiting_calls;
    if (key_waiting_delay > 0) {
        --key_waiting_delay;
        return false;
    }
    return !keys_.empty();
}

void ScriptBackend::type(std::string_view text) {
    for (char c : text) {
        KeyCode k = key::from_char(c);
        // Characters without a key code are skipped silently.
        if (k) keys_.push_back(k);
    }
}

int ScriptBackend::enter_graphics(const graphics::Surface& surface) {
    if (graphics_failure) return graphics_failure;
    // Only the address is kept: the surface must outlive its use through surface().
    surface_ = &surface;
    ++graphics_entries;
    return 0;
}

void ScriptBackend::leave_graphics() { surface_ = nullptr; }

} // namespace jex::screen
