#pragma once
// Names of the channels ("RX" where the user wires a UART's receive line to channel 4), shown as
// the timing view's labels and in the state listing's header, and written into exports.
//
// They come from JEXLOGIC.NAM beside JEXLOGIC.CFG in the current directory, one channel a line:
// its number (0..15, or D0..D15) and its name, one word of printable ASCII; lines starting with
// '#' and anything after the name are comments. `jexcap import --names` writes such a file
// with the names of the signals it read, `jexcap export` reads one.
#include <array>
#include <string>
#include <string_view>

namespace jex::analyzer {

constexpr int kChannelNameChars = 12; // longer names are cut
constexpr const char* kChannelNamesFile = "JEXLOGIC.NAM";

struct ChannelNames {
    std::array<std::array<char, kChannelNameChars + 1>, 16> name; // "" where none is given
};

extern ChannelNames channel_names;

// Reads the names file of the current directory into channel_names; without one (or where it
// cannot be read) every channel is unnamed. The views read it each time they open.
void read_channel_names();

// Lines of the file's form into names (every channel unnamed first). Returns the number named.
int parse_channel_names(std::string_view text, ChannelNames& names);
// The file's text for names: a comment line, then one line a named channel.
std::string format_channel_names(const ChannelNames& names);
// A name made fit for the file from any text: printable ASCII kept, each other character (a
// UTF-8 sequence counts as one) and each blank as '_', cut to kChannelNameChars.
void set_channel_name(ChannelNames& names, int channel, std::string_view text);

// The channel's name, or its number ("4") when it has none; buffer of kChannelNameChars + 1.
const char* channel_label(int channel, char* buffer);
bool channel_named(int channel);

} // namespace jex::analyzer
