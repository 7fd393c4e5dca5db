#include "analyzer/listing/decode_column.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "analyzer/analyzer_state.h"
#include "analyzer/views/sample_bounds.h"
#include "board/board_config.h"
#include "console/console.h"
#include "platform/decode/decode.h"

namespace jex::analyzer {
namespace {

constexpr int kPromptRow = 25;
constexpr int kLineWidth = 79; // column 80 of the last row would scroll the screen
constexpr std::size_t kMaxEntry = 127;
constexpr std::size_t kCellSize = 48; // the widest column: the external-clock layout leaves 44

char entry[kMaxEntry + 1];         // the last stack typed, kept for the next prompt
char cells[kSampleCount][kCellSize];
bool shown = false;

void show_bottom_line(const char* text) {
    move_cursor(1, kPromptRow);
    print_formatted("%-*.*s", kLineWidth, kLineWidth, text);
}

// Waits for a key after a message in the system's style; the caller redraws the page.
void tell(const char* message) {
    show_bottom_line(message);
    wait_for_any_key();
}

constexpr char kPrompt[] = "DECODE: ";
constexpr int kVisible = kLineWidth - static_cast<int>(sizeof kPrompt - 1);

void show_prompt(std::size_t length) {
    const std::size_t from = length > static_cast<std::size_t>(kVisible) ? length - kVisible : 0;
    char line[kLineWidth + 1];
    std::snprintf(line, sizeof line, "%s%.*s", kPrompt, static_cast<int>(length - from), entry + from);
    show_bottom_line(line);
    move_cursor(static_cast<int>(sizeof kPrompt) + static_cast<int>(length - from), kPromptRow);
}

// Edits entry in place; false when Esc leaves the prompt.
bool edit_entry() {
    std::size_t length = std::strlen(entry);
    for (;;) {
        show_prompt(length);
        const std::uint8_t c = key::character(read_key());
        if (c == '\r') return true;
        if (c == 0x1B) return false;
        if ((c == '\b' || c == 0x7F) && length > 0) entry[--length] = '\0';
        if (c >= 0x20 && c < 0x7F && length < kMaxEntry) {
            entry[length++] = static_cast<char>(c);
            entry[length] = '\0';
        }
    }
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

double sample_rate_hz() {
    const float divisor = clock_divisor(state.clock_code);
    return divisor > 0 ? board_config.oscillator_mhz * 1e6 / divisor : 0.0;
}


// The top decoder of a stack: the one whose data the column shows unless -A says otherwise.
std::string_view top_decoder(std::string_view stack) {
    const std::size_t comma = stack.rfind(',');
    const std::string_view top = comma == std::string_view::npos ? stack : stack.substr(comma + 1);
    return top.substr(0, top.find(':'));
}

// How well a row's name says it holds the decoded data: "rx-data" or "addr-data" beats a row
// that merely mentions data ("rx-data-bits"), which beats any other row.
int data_rank(const std::string& row_name) {
    const std::string_view name = row_name;
    if (name == "data" || name.ends_with("-data")) return 3;
    if (name.find("data") == std::string_view::npos) return 0;
    return name.find("bits") == std::string_view::npos ? 2 : 1;
}

// One row of the top decoder: the row that best names its data among those with annotations,
// the first such row on a tie ("rx-data" for a UART on rx, "tx-data" on tx).
int default_row(const decode::DecodeResult& result, std::string_view top) {
    int best = -2;
    int best_rank = -1;
    for (const decode::Annotation& a : result.annotations) {
        if (a.decoder != top) continue;
        const int rank = data_rank(a.row_name);
        if (rank > best_rank || (rank == best_rank && a.row < best)) {
            best = a.row;
            best_rank = rank;
        }
    }
    return best;
}

// The screen holds ASCII: the micro sign of the timing decoders ("us") becomes u, other
// characters beyond ASCII become '?', one for each character.
void copy_printable(const std::string& text, char* cell) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size() && n + 1 < kCellSize; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((c == 0xC2 && next == 0xB5) || (c == 0xCE && next == 0xBC)) {
            cell[n++] = 'u';
            ++i;
        } else if (c < 0x80 || c >= 0xC0) {
            cell[n++] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        }
    }
}

void fill_cells(const decode::DecodeResult& result, bool filtered, std::string_view top) {
    std::memset(cells, 0, sizeof cells);
    const int row = filtered ? 0 : default_row(result, top);
    for (const decode::Annotation& a : result.annotations) {
        if (a.first_sample < 0 || a.first_sample >= kSampleCount) continue;
        if (!filtered && (a.decoder != top || a.row != row)) continue;
        char* cell = cells[a.first_sample];
        if (cell[0] != '\0') continue; // the first annotation to start at a sample wins
        copy_printable(a.text, cell);
    }
}

void report_error(const std::string& reason) {
    constexpr int kReasonWidth = kLineWidth - 31; // the message's own words take 31 columns
    char message[kLineWidth + 1];
    std::snprintf(message, sizeof message, "DECODER ERROR: %.*s - press any key", kReasonWidth, reason.c_str());
    tell(message);
}

void run_decode(std::string_view stack, std::string_view filter) {
    show_bottom_line("DECODING...");
    flush_console();
    const decode::DecodeResult result = decode::decode(stack, filter, state.samples, bounded_first_valid(),
                                                       bounded_last_valid(), board_config.channel_count, sample_rate_hz());
    if (!result.error.empty()) {
        report_error(result.error);
        return;
    }
    fill_cells(result, !filter.empty(), top_decoder(stack));
    shown = true;
}

} // namespace

// The line is the stack, optionally followed by " -A " and an annotation filter.
void prompt_decode() {
    if (!decode::decoding_built_in()) {
        tell((decode::decoding_missing() + " - press any key").c_str());
        return;
    }
    if (!edit_entry()) return;
    const std::string_view line = trimmed(entry);
    if (line.empty()) {
        shown = false;
        return;
    }
    const std::size_t a = line.find(" -A ");
    run_decode(trimmed(line.substr(0, a)), a == std::string_view::npos ? "" : trimmed(line.substr(a + 4)));
}

bool decode_column_shown() { return shown; }

const char* decode_column_text(int index) {
    if (!shown || index < 0 || index >= kSampleCount || cells[index][0] == '\0') return nullptr;
    return cells[index];
}

} // namespace jex::analyzer
