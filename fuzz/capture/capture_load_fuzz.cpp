// Arbitrary bytes loaded as a capture file, then paged through in the state listing and the
// timing view on the script console: no index may leave the sample buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <sys/mman.h>
#include <unistd.h>

#include "analyzer/analyzer_state.h"
#include "analyzer/capture/capture_file.h"
#include "analyzer/listing/state_listing.h"
#include "analyzer/timing/timing_view.h"
#include "board/board_config.h"
#include "console/key_codes.h"
#include "platform/screen/script_backend.h"

namespace {

jex::screen::ScriptBackend console;

void page_through(void (*view)()) {
    using namespace jex;
    console.push_keys({key::Home, key::PgDn, key::End, key::PgUp, key::Center, key::Left, key::Right, key::Esc});
    view();
    while (console.keys_left() > 0) console.read_key(); // a view that left early
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int fd = memfd_create("capture", 0);
    if (fd < 0) return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    char name[64];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);

    jex::screen::install_console(&console);
    const char* defaults[4] = {nullptr, nullptr, nullptr, nullptr};
    jex::apply_config_lines(defaults);
    jex::analyzer::set_start_values();
    jex::analyzer::update_sample_period();
    jex::analyzer::load_capture(name);

    for (int top : {-32768, -24, 0, 4082, 8168, 8191, 32767}) jex::analyzer::draw_state_page(static_cast<std::int16_t>(top));
    page_through(jex::analyzer::show_state_listing);
    page_through(jex::analyzer::show_timing);
    char clock_text[40];
    jex::analyzer::format_clock(jex::analyzer::state.clock_code, clock_text);
    return 0;
}
