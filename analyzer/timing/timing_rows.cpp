#include "analyzer/timing/timing_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analyzer/timing/timing_scale.h"
#include "analyzer/views/channel_names.h"
#include "analyzer/views/decoded_rows.h"
#include "board/board_config.h"

namespace jex::analyzer {

TimingRows timing_rows{};

namespace {

constexpr int kGlyph = 8;

int channels_fitted() { return std::clamp(static_cast<int>(board_config.channel_count), 0, 16); }

// The rows while they are laid out: the decoder rows may make up to four more than fit.
struct Building {
    int count;
    std::array<TimingRow, kMaxRows + kMaxDecodedRows> rows;
    bool read[16]; // channels a decoder row sits under
};

// Decoder rows go under the channel they read, the rows of one decode in their order; with no
// such channel, at the end.
void insert_decoded_rows(Building& b) {
    for (int d = decoded_row_count() - 1; d >= 0; --d) {
        const int below = decoded_row(d).below_channel;
        if (below >= 0 && below < 16) b.read[below] = true;
        int at = b.count;
        for (int r = 0; r < b.count; ++r)
            if (below >= 0 && b.rows[static_cast<std::size_t>(r)].channel == below) at = r + 1;
        for (int i = b.count; i > at; --i) b.rows[static_cast<std::size_t>(i)] = b.rows[static_cast<std::size_t>(i - 1)];
        b.rows[static_cast<std::size_t>(at)] = {-1, d};
        ++b.count;
    }
}

// Too many rows: the last channels no decoder row sits under go.
void drop_rows_that_do_not_fit(Building& b) {
    for (int r = b.count - 1; r >= 0 && b.count > kMaxRows; --r) {
        const TimingRow row = b.rows[static_cast<std::size_t>(r)];
        if (row.channel < 0 || b.read[row.channel]) continue;
        for (int i = r; i + 1 < b.count; ++i) b.rows[static_cast<std::size_t>(i)] = b.rows[static_cast<std::size_t>(i + 1)];
        --b.count;
    }
}

} // namespace

void lay_out_rows() {
    static Building b;
    b = {};
    for (int n = 0; n < channels_fitted(); ++n) b.rows[static_cast<std::size_t>(b.count++)] = {n, -1};
    insert_decoded_rows(b);
    drop_rows_that_do_not_fit(b);
    TimingRows t{};
    t.count = std::min(b.count, kMaxRows);
    std::copy_n(b.rows.begin(), t.count, t.rows.begin());
    timing_rows = t;
    char label[16];
    int widest = 2;
    for (int r = 0; r < t.count; ++r) widest = std::max(widest, static_cast<int>(std::strlen(row_label(r, label))));
    timing_rows.label_chars = widest;
    set_plot_left(kGlyph * widest + 4); // 20 for two characters: labels at x 2, a gap of two
}

int row_of_channel(int channel) {
    for (int r = 0; r < timing_rows.count; ++r)
        if (timing_rows.rows[static_cast<std::size_t>(r)].channel == channel) return r;
    return -1;
}

const char* row_label(int row, char* buffer) {
    const TimingRow r = timing_rows.rows[static_cast<std::size_t>(std::clamp(row, 0, kMaxRows - 1))];
    char name[kChannelNameChars + 1];
    const char* text = r.channel >= 0 ? channel_label(r.channel, name) : decoded_row(r.decoded_row).label;
    std::snprintf(buffer, 16, "%.*s", kMaxLabelChars, text);
    return buffer;
}

} // namespace jex::analyzer
