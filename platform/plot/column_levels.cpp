#include "platform/plot/column_levels.h"

namespace jex::plot {

ColumnLevels reduce_columns(std::span<const std::uint16_t> samples, int width) {
    const auto columns = static_cast<std::size_t>(width);
    ColumnLevels c{std::vector<std::uint16_t>(columns, 0), std::vector<std::uint16_t>(columns, 0)};
    const std::int64_t n = static_cast<std::int64_t>(samples.size());
    const std::int64_t w = width;
    for (std::int64_t i = 0; i < n; ++i) {
        // Columns from floor(i * w / n) to ceil((i + 1) * w / n) - 1: a sample that ends inside a
        // column shares it with the next one, whose level then shows there as well.
        const std::int64_t lo = i * w / n;
        const std::int64_t hi = ((i + 1) * w + n - 1) / n - 1;
        const std::uint16_t v = samples[static_cast<std::size_t>(i)];
        for (std::int64_t col = lo; col <= hi && col < w; ++col) {
            c.ones[static_cast<std::size_t>(col)] |= v;
            c.zeros[static_cast<std::size_t>(col)] |= static_cast<std::uint16_t>(~v);
        }
    }
    return c;
}

} // namespace jex::plot
