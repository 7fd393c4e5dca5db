#include "analyzer/capture/capture_file.h"

#include "analyzer/analyzer_state.h"
#include "analyzer/capture/capture_format.h"
#include "analyzer/views/decoded_rows.h"
#include "analyzer/views/sample_marker.h"
#include "board/board_config.h"
#include "console/console.h"

namespace jex::analyzer {
namespace {

// Static, like every other record of the program: no 16 KB on the stack, nothing on the heap.
capture::CaptureImage image;
capture::FileBytes bytes;

void image_from_state() {
    image.oscillator_mhz = board_config.oscillator_mhz;
    image.clock_code = state.clock_code;
    image.trigger_pattern = state.trigger_pattern;
    image.trigger_mask = state.trigger_mask;
    image.trigger_clocks = state.trigger_clocks;
    image.first_valid = state.first_valid;
    image.last_valid = state.last_valid;
    image.samples = state.samples;
}

// The loaded values stay as the file had them; the views bound what they index.
void state_from_image() {
    board_config.oscillator_mhz = image.oscillator_mhz;
    state.clock_code = image.clock_code;
    state.trigger_pattern = image.trigger_pattern;
    state.trigger_mask = image.trigger_mask;
    state.trigger_clocks = image.trigger_clocks;
    state.first_valid = image.first_valid;
    state.last_valid = image.last_valid;
    state.samples = image.samples;
    clear_marker(); // it marked a sample of the capture that is now gone
}

void report(const char* message) {
    print_formatted("%s", message);
    wait_for_any_key();
}

} // namespace

bool ask_file_name(char (&name)[128]) {
    print_formatted("\t\t\tenter file name (one word) : ");
    switch (read_input_name(name, sizeof name)) {
    case NameInput::entered: return true;
    case NameInput::cancelled: return false;
    case NameInput::too_long: break;
    }
    report("FILE NAME TOO LONG - PRESS ANY KEY");
    return false;
}

void file_menu() {
    clear_screen();
    print_formatted("\n\t\t\tJEX LOGIC ANALYZER FILE MENU\n");
    print_formatted("\n\t\t\tF1  - SAVE DATA FILE\n");
    print_formatted("\t\t\tF2  - LOAD DATA FILE\n\n");
    print_formatted("\t\t\tF10 - CANCEL\n\n");
    KeyCode choice = read_key();
    if (choice != key::F1 && choice != key::F2) return;

    char name[128];
    if (!ask_file_name(name)) return;
    if (choice == key::F1)
        save_capture(name);
    else
        load_capture(name);
}

bool save_file_bytes(const char* name, const std::uint8_t* data, std::size_t size) {
    return capture::write_file_safely(name, data, size, true) == capture::FileResult::ok;
}

void save_capture(const char* name) {
    image_from_state();
    capture::encode(image, bytes);
    // fsync: a save the user was told about should survive a power cut.
    switch (capture::write_file_safely(name, bytes.data(), bytes.size(), true)) {
    case capture::FileResult::ok: break;
    case capture::FileResult::open_failed: report("CAN NOT OPEN FILE - PRESS ANY KEY"); break;
    case capture::FileResult::write_failed: report("CAN NOT WRITE FILE - PRESS ANY KEY"); break;
    }
}

void load_capture(const char* name) {
    std::size_t size = 0;
    if (capture::read_file_prefix(name, bytes.data(), bytes.size(), size) != capture::FileResult::ok) {
        report("CAN NOT OPEN FILE - PRESS ANY KEY");
        return;
    }
    // Fields the file does not reach keep their current values.
    image_from_state();
    capture::decode(bytes.data(), size, image);
    state_from_image();
    update_sample_period();
    decode_again(); // the annotations shown are the loaded capture's
}

} // namespace jex::analyzer
