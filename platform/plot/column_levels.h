#pragma once
// The reduction behind a plot at any width: for every pixel column, the levels each channel
// takes in the samples that column covers, so a pulse far shorter than a pixel still shows.
#include <cstdint>
#include <span>
#include <vector>

namespace jex::plot {

struct ColumnLevels {
    std::vector<std::uint16_t> ones;  // bit n set: channel n is 1 somewhere in the column
    std::vector<std::uint16_t> zeros; // bit n set: channel n is 0 somewhere in the column
};

// samples are spread evenly over width columns; sample i covers [i * width / n, (i + 1) * width / n)
// and counts in every column that range touches. width and samples.size() must be > 0.
ColumnLevels reduce_columns(std::span<const std::uint16_t> samples, int width);

enum class Level : std::uint8_t { low = 1, high = 2, both = 3 };

inline Level level_of(const ColumnLevels& c, int column, int channel) {
    const auto at = static_cast<std::size_t>(column);
    return static_cast<Level>(((c.zeros[at] >> channel) & 1) | (((c.ones[at] >> channel) & 1) << 1));
}

} // namespace jex::plot
