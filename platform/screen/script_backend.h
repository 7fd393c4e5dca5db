#pragma once
// Test backend: keys come from a queue, the screen is read back as text. When the queue runs dry
// read_key throws KeysExhausted, so a test that forgot a key fails instead of hanging.
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console_backend.h"

namespace jex::screen {

struct KeysExhausted : std::runtime_error {
    KeysExhausted() : std::runtime_error("script backend: no keys left") {}
};

class ScriptBackend final : public ConsoleBackend {
public:
    TextScreen& screen() override { return screen_; }
    std::uint16_t read_key() override;
    bool key_waiting() override;

    int enter_graphics(const graphics::Surface& surface) override;
    void leave_graphics() override;

    void push_key(std::uint16_t key) { keys_.push_back(key); }
    void push_keys(std::initializer_list<std::uint16_t> keys) { keys_.insert(keys_.end(), keys); }
    // Each character as its BIOS word (US layout scan code); '\n' is Enter.
    void type(std::string_view text);
    std::size_t keys_left() const { return keys_.size(); }
    // The queued keys stay unseen by key_waiting for this many more calls (a key pressed later).
    int key_waiting_delay = 0;
    int key_waiting_calls = 0;

    // Called before each key is handed out; tests use it to look at the screen as the user saw it.
    std::function<void(const ScriptBackend&)> on_read;

    const TextScreen& model() const { return screen_; }
    std::string text() const { return screen_.text(); }
    std::string line(int row) const { return screen_.line(row); } // 0-based

    // Graphics: a test can make entering fail with a given code.
    int graphics_failure = 0;
    bool in_graphics() const { return surface_ != nullptr; }
    const graphics::Surface* surface() const { return surface_; }
    int graphics_entries = 0;
    int reads = 0;        // read_key calls answered
    std::uint64_t generation_at_last_read = 0;

private:
    TextScreen screen_;
    std::deque<std::uint16_t> keys_;
    const graphics::Surface* surface_ = nullptr;
};

} // namespace jex::screen
