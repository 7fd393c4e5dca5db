#include "analyzer/views/decoded_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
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
constexpr std::size_t kCellSize = kDecodedTextSize; // the widest column: the external-clock layout leaves 44
constexpr int kMaxBoxes = kSampleCount;

char entry[kMaxEntry + 1];         // the last stack typed, kept for the next prompt
char decoded_line[kMaxEntry + 1];  // the line the decode shown came from
char cells[kSampleCount][kCellSize];
bool shown = false;

struct Decoded {
    int row_count;
    DecodedRow rows[kMaxDecodedRows];
    int box_count;
    DecodedBox boxes[kMaxBoxes];
};
Decoded decoded;

void show_bottom_line(const char* text) {
    move_cursor(1, kPromptRow);
    print_formatted("%-*.*s", kLineWidth, kLineWidth, text);
}

// Waits for a key after a message in the system's style; the caller redraws its screen.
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

// The highest channel an option of the stack names ("rx=D4"), -1 for none.
int highest_channel(std::string_view stack) {
    int highest = -1;
    for (std::size_t at = stack.find('='); at != std::string_view::npos; at = stack.find('=', at + 1)) {
        std::size_t i = at + 1;
        if (i >= stack.size() || (stack[i] != 'D' && stack[i] != 'd')) continue;
        int n = 0, digits = 0;
        for (++i; i < stack.size() && stack[i] >= '0' && stack[i] <= '9' && digits < 3; ++i, ++digits) n = n * 10 + (stack[i] - '0');
        const bool ends = i == stack.size() || stack[i] == ':' || stack[i] == ',' || stack[i] == ' ';
        if (digits > 0 && ends && n <= 15) highest = std::max(highest, n);
    }
    return highest;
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
    cell[n] = '\0';
}

bool in_column(const decode::Annotation& a, bool filtered, std::string_view top, int row) {
    return filtered || (a.decoder == top && a.row == row);
}

void fill_cells(const decode::DecodeResult& result, bool filtered, std::string_view top, int row) {
    std::memset(cells, 0, sizeof cells);
    for (const decode::Annotation& a : result.annotations) {
        if (a.first_sample < 0 || a.first_sample >= kSampleCount || !in_column(a, filtered, top, row)) continue;
        char* cell = cells[a.first_sample];
        if (cell[0] != '\0') continue; // the first annotation to start at a sample wins
        copy_printable(a.text, cell);
    }
}

// The timing row of an annotation: the column's one row, or with -A one row per decoder
// instance and annotation row; -1 once all rows are taken by others.
struct RowKey {
    const decode::Annotation* first; // the row's first annotation
};
bool same_row(const decode::Annotation& a, const decode::Annotation& b) {
    return a.instance == b.instance && a.row_name == b.row_name;
}
int row_for(const decode::Annotation& a, bool filtered, RowKey (&keys)[kMaxDecodedRows], int& count) {
    if (!filtered) {
        keys[0] = {&a};
        count = 1;
        return 0;
    }
    for (int r = 0; r < count; ++r)
        if (same_row(*keys[r].first, a)) return r;
    if (count == kMaxDecodedRows) return -1;
    keys[count] = {&a};
    return count++;
}

// A row is labelled with its decoder, or with its own name where its decoder has several rows.
void label_rows(const RowKey (&keys)[kMaxDecodedRows], int below) {
    for (int r = 0; r < decoded.row_count; ++r) {
        const decode::Annotation& a = *keys[r].first;
        bool shared = false;
        for (int other = 0; other < decoded.row_count; ++other) shared |= other != r && keys[other].first->decoder == a.decoder;
        const std::string& name = shared ? a.row_name : a.decoder;
        std::snprintf(decoded.rows[r].label, sizeof decoded.rows[r].label, "%.*s", kDecodedLabelChars, name.c_str());
        decoded.rows[r].below_channel = below;
    }
}

void fill_boxes(const decode::DecodeResult& result, bool filtered, std::string_view top, int row, int below) {
    RowKey keys[kMaxDecodedRows] = {};
    decoded.row_count = 0;
    decoded.box_count = 0;
    for (const decode::Annotation& a : result.annotations) {
        if (!in_column(a, filtered, top, row) || decoded.box_count == kMaxBoxes) continue;
        const int r = row_for(a, filtered, keys, decoded.row_count);
        if (r < 0) continue;
        DecodedBox& box = decoded.boxes[decoded.box_count++];
        box.first = static_cast<std::int16_t>(clamp_index(a.first_sample));
        box.last = static_cast<std::int16_t>(clamp_index(std::max(a.first_sample, a.last_sample)));
        box.row = static_cast<std::int8_t>(r);
        copy_printable(a.text, box.text);
    }
    std::stable_sort(decoded.boxes, decoded.boxes + decoded.box_count,
                     [](const DecodedBox& a, const DecodedBox& b) { return a.first < b.first; });
    label_rows(keys, below);
}

void forget_decode() {
    shown = false;
    decoded.row_count = decoded.box_count = 0;
}

void report_error(const std::string& reason) {
    constexpr int kReasonWidth = kLineWidth - 31; // the message's own words take 31 columns
    char message[kLineWidth + 1];
    std::snprintf(message, sizeof message, "DECODER ERROR: %.*s - press any key", kReasonWidth, reason.c_str());
    tell(message);
}

// The decode of the buffer into the column and the rows; false with the decoder's error, and
// what was shown stays.
bool decode_into_views(std::string_view stack, std::string_view filter, std::string& error) {
    const decode::DecodeResult result = decode::decode(stack, filter, state.samples, bounded_first_valid(),
                                                       bounded_last_valid(), board_config.channel_count, sample_rate_hz());
    if (!result.error.empty()) {
        error = result.error;
        return false;
    }
    const std::string_view top = top_decoder(stack);
    const bool filtered = !filter.empty();
    const int row = filtered ? 0 : default_row(result, top);
    fill_cells(result, filtered, top, row);
    fill_boxes(result, filtered, top, row, highest_channel(stack));
    shown = true;
    return true;
}

// The line is the stack, optionally followed by " -A " and an annotation filter.
void split_line(std::string_view line, std::string_view& stack, std::string_view& filter) {
    const std::size_t a = line.find(" -A ");
    stack = trimmed(line.substr(0, a));
    filter = a == std::string_view::npos ? "" : trimmed(line.substr(a + 4));
}

} // namespace

void prompt_decode() {
    if (!decode::decoding_built_in()) {
        tell((decode::decoding_missing() + " - press any key").c_str());
        return;
    }
    if (edit_entry()) decode_line(entry);
}

void decode_line(std::string_view line) {
    line = trimmed(line);
    if (line.empty()) {
        forget_decode();
        return;
    }
    std::string_view stack, filter;
    split_line(line, stack, filter);
    show_bottom_line("DECODING...");
    flush_console();
    std::string error;
    if (!decode_into_views(stack, filter, error)) {
        report_error(error);
        return;
    }
    std::snprintf(decoded_line, sizeof decoded_line, "%.*s", static_cast<int>(line.size()), line.data());
}

void decode_again() {
    if (!shown) return;
    std::string_view stack, filter;
    split_line(decoded_line, stack, filter);
    std::string error;
    if (!decode_into_views(stack, filter, error)) forget_decode(); // no annotation of another capture stays
}

bool decode_column_shown() { return shown; }

const char* decode_column_text(int index) {
    if (!shown || index < 0 || index >= kSampleCount || cells[index][0] == '\0') return nullptr;
    return cells[index];
}

int next_column_annotation(int from, bool forward) {
    if (!shown) return -1;
    for (int i = forward ? std::max(from + 1, 0) : std::min(from - 1, kLastIndex); i >= 0 && i < kSampleCount; i += forward ? 1 : -1)
        if (cells[i][0] != '\0') return i;
    return -1;
}

int decoded_row_count() { return shown ? decoded.row_count : 0; }
const DecodedRow& decoded_row(int row) { return decoded.rows[std::clamp(row, 0, kMaxDecodedRows - 1)]; }
int decoded_box_count() { return shown ? decoded.box_count : 0; }
const DecodedBox& decoded_box(int index) { return decoded.boxes[std::clamp(index, 0, kMaxBoxes - 1)]; }

int next_box_start(int from, bool forward) {
    const int count = decoded_box_count();
    if (forward) {
        for (int i = 0; i < count; ++i)
            if (decoded.boxes[i].first > from) return decoded.boxes[i].first;
        return -1;
    }
    for (int i = count - 1; i >= 0; --i)
        if (decoded.boxes[i].first < from) return decoded.boxes[i].first;
    return -1;
}

} // namespace jex::analyzer
