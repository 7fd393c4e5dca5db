// Any capture content plotted with any range, channel set and width: eight bytes of options,
// then the capture file's bytes (a short one keeps zeros where it ends).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "jexcap/plot/plot_command.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t o[8] = {};
    std::memcpy(o, data, size < 8 ? size : 8);
    const std::size_t skip = size < 8 ? size : 8;
    static jexcap::CaptureImage image;
    image = jexcap::CaptureImage{};
    jex::capture::decode(data + skip, size - skip, image);

    jexcap::PlotOptions options;
    options.capture = "fuzz.cap";
    options.format = (o[7] & 1) ? "png" : "svg";
    options.has_from = o[7] & 2;
    options.has_to = o[7] & 4;
    options.from = static_cast<std::int16_t>(o[0] | o[1] << 8);
    options.to = static_cast<std::int16_t>(o[2] | o[3] << 8);
    for (int c = 0; c < 16; ++c)
        if ((o[4] | o[5] << 8) >> c & 1) options.channels.push_back(c);
    options.width = 100 + o[6] * 4; // 100 to 1120: below the minimum too
    std::string picture, error;
    jexcap::draw_capture(image, options, picture, error);
    return 0;
}
