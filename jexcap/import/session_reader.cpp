/*
 * Reads the two text members that describe a session, version and metadata, into a SessionInfo.
 * The version is checked first, then parse_metadata() gathers values into a Metadata, and
 * check_metadata() judges them together once the whole text is read, so the keys may come in any
 * order. The probe names also go into the table behind imported_names(). A bad value ends the read
 * with a message, while probes that cannot be shown only add notes.
 */
#include "jexcap/import/session_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <strings.h>

#include "jexcap/import/import_names.h"
#include "jexcap/messages.h"

namespace jexcap {
namespace {

// These members are held in memory whole, so a declared size above 1 MiB is refused before any
// byte is unpacked.
constexpr std::uint64_t kMaxMetadata = 1 << 20;
constexpr long kMaxUnitsize = 4096;
// One probe a bit: 4096 bytes a sample give at most 32768 probes.
constexpr long kMaxProbes = 8 * kMaxUnitsize;
constexpr int kChannels = 16;

bool read_member(SessionArchive& archive, const std::string& name, std::string& text, std::string& error) {
    const MemberSize size = member_size(archive, name);
    // The comma operator stores the message, then makes false the returned value.
    if (!size.found) return error = "no '" + name + "' in the archive: not a session file", false;
    if (size.size > kMaxMetadata) return error = "'" + name + "' is larger than a session's metadata can be", false;
    text.clear();
    return stream_member(archive, name, [&](const unsigned char* bytes, std::size_t n) {
        text.append(reinterpret_cast<const char*>(bytes), n);
        return true;
    }, error);
}

std::string_view trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n\f\v");
    if (start == std::string_view::npos) return {};
    // A first non-blank exists here, so the search from the back finds one too, at start or later.
    return text.substr(start, text.find_last_not_of(" \t\r\n\f\v") - start + 1);
}

// A key file value with its escapes (\s \n \t \r \\) undone.
std::string unescaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // "a\sb" becomes "a b". A backslash at the very end stays, and one before an unlisted
        // character is dropped while that character is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char c = value[++i];
        out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

struct Probe {
    long number; // 1 for bit 0
    std::string name;
};

struct Metadata {
    std::string capturefile, samplerate, capture_note;
    // -1 means the key was absent: a missing total can be derived from the probes, while a stated
    // 0 is refused.
    long total_probes = -1, unitsize = -1;
    std::vector<Probe> probes; // the named (enabled) ones
};

bool parse_count(const std::string& key, const std::string& value, long limit, long& count, std::string& error) {
    char* end = nullptr;
    count = std::strtol(value.c_str(), &end, 10);
    // An empty value leaves end at the start, and "16x" leaves it at the "x". A number too large
    // for long comes back as the largest long, which is above the limit.
    if (end == value.c_str() || *end != '\0' || count < 0 || count > limit)
        return error = "bad " + excerpt(key + " = " + value) + " in the metadata", false;
    return true;
}

bool parse_key(Metadata& m, const std::string& key, const std::string& value, std::string& error) {
    if (key == "capturefile") m.capturefile = value;
    else if (key == "samplerate") m.samplerate = value;
    else if (key == "jexlogic capture") m.capture_note = value;
    else if (key == "total probes") return parse_count(key, value, kMaxProbes, m.total_probes, error);
    else if (key == "unitsize") return parse_count(key, value, kMaxUnitsize, m.unitsize, error);
    else if (key.size() > 5 && key.compare(0, 5, "probe") == 0 && std::strspn(key.c_str() + 5, "0123456789") == key.size() - 5) {
        const long number = std::strtol(key.c_str() + 5, nullptr, 10);
        // Numbers out of range are passed over without an error, and so is a leading zero:
        // "probe01" does not count as probe 1.
        if (number >= 1 && number <= kMaxProbes && key[5] != '0') m.probes.push_back({number, value});
    }
    return true; // other keys (total analog, analogN, driver, ...) say nothing about logic data
}

// The [device 1] section of a key file; other devices and the global section are passed over.
bool parse_metadata(const std::string& text, Metadata& m, std::string& error) {
    // Keys ahead of the first heading belong to no device and are skipped.
    bool in_device = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = trimmed(std::string_view(text).substr(at, end - at));
        // Advanced before the tests below, so that a skipped line cannot stall the loop; after a
        // last line without a newline it passes the text's size and ends it.
        at = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            in_device = line == "[device 1]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!in_device || equals == std::string_view::npos) continue;
        const std::string key(trimmed(line.substr(0, equals)));
        // Trimming comes before unescaping, so a blank written as "\s" at either end of a value
        // survives.
        if (!parse_key(m, key, unescaped(trimmed(line.substr(equals + 1))), error)) return false;
    }
    return true;
}

// Named probes the capture cannot show: at bit 16 and up, or beyond the sample's bytes.
void note_probes(const Metadata& m, SessionInfo& info) {
    // With one-byte samples probe 9 is beyond the unit, whereas probe 17 counts as left out
    // whatever the unitsize.
    const long unit_bits = m.unitsize * 8;
    std::vector<const Probe*> left_out, beyond_unit;
    for (const Probe& p : m.probes) {
        if (p.number > kChannels) left_out.push_back(&p);
        else if (p.number > unit_bits) beyond_unit.push_back(&p);
    }
    if (!left_out.empty())
        info.notes.push_back(std::to_string(left_out.size()) + (left_out.size() == 1 ? " probe" : " probes") +
                             " left out, from " + excerpt(left_out.front()->name) + " (probe" +
                             std::to_string(left_out.front()->number) + ") on: a capture holds channels 0 to 15");
    if (!beyond_unit.empty())
        info.notes.push_back(std::to_string(beyond_unit.size()) + (beyond_unit.size() == 1 ? " probe" : " probes") +
                             ", from " + excerpt(beyond_unit.front()->name) + " (probe" +
                             std::to_string(beyond_unit.front()->number) + ") on, lie beyond the " +
                             std::to_string(m.unitsize) + "-byte samples: they read 0");
}

bool check_metadata(Metadata& m, SessionInfo& info, std::string& error) {
    if (m.capturefile.empty()) return error = "the metadata names no capturefile: the session holds no logic data", false;
    if (m.unitsize < 1) return error = "the metadata gives no unitsize (bytes a sample)", false;
    long highest = 0;
    // Probes may be listed in any order, so the highest number is searched for.
    for (const Probe& p : m.probes) highest = std::max(highest, p.number);
    if (m.total_probes < 0) m.total_probes = highest; // version 1 may name its probes only
    if (m.total_probes < 1) return error = "the metadata gives no logic probes", false;
    // Without a samplerate key, samplerate_hz keeps the value the caller gave it.
    if (!m.samplerate.empty() && !parse_samplerate(m.samplerate, info.samplerate_hz))
        return error = "bad samplerate " + excerpt(m.samplerate), false;
    // The smallest of the three limits, at least 1 after the checks above. Eight probes in
    // two-byte samples give 8 bits and the mask 0x00FF; 16 bits give 0xFFFF, as the shift is done
    // in a wider unsigned type.
    const long bits = std::min({m.total_probes, m.unitsize * 8, static_cast<long>(kChannels)});
    info.capturefile = m.capturefile;
    info.unitsize = static_cast<int>(m.unitsize);
    info.channel_mask = static_cast<std::uint16_t>((1u << bits) - 1u);
    info.capture_note = m.capture_note;
    note_probes(m, info);
    // Probe N is channel N-1: its name is that channel's, for --names.
    for (const Probe& p : m.probes)
        if (p.number <= bits) imported_names()[static_cast<std::size_t>(p.number - 1)] = p.name;
    return true;
}

} // namespace

// As sigrok reads a size: a number, blanks, a multiplier k, m, g or t in either case, "Hz" in
// any case or nothing.
bool parse_samplerate(const std::string& text, double& hz) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value) || value < 0.0) return false;
    while (*end == ' ') ++end;
    static const std::pair<char, double> kMultipliers[] = {{'k', 1e3}, {'m', 1e6}, {'g', 1e9}, {'t', 1e12}};
    for (const auto& [letter, factor] : kMultipliers) {
        // For "24 MHz" the number ends at the blank, "M" matches "m" in upper case and makes it
        // 24e6, and "Hz" is then skipped.
        if (*end == letter || *end == letter - 'a' + 'A') {
            value *= factor;
            ++end;
            break;
        }
    }
    if (strncasecmp(end, "hz", 2) == 0) end += 2;
    hz = value;
    // Text left over, as in "24 MHzx", is refused. The second finite test catches a product that
    // overflows, such as "1e300 t"; hz has been written even then.
    return *end == '\0' && std::isfinite(hz);
}

bool read_session_metadata(SessionArchive& archive, SessionInfo& info, std::string& error) {
    std::string version, text;
    if (!read_member(archive, "version", version, error)) return false;
    const std::string_view number = trimmed(version);
    // Compared as trimmed text, so a line break after the digit does no harm and "10" does not
    // pass for 1.
    if (number != "1" && number != "2") return error = "session version " + excerpt(version) + "; jexcap reads 1 and 2", false;
    if (!read_member(archive, "metadata", text, error)) return false;
    Metadata m;
    // The checks run only when parsing succeeded, so the first error message stands.
    return parse_metadata(text, m, error) && check_metadata(m, info, error);
}

} // namespace jexcap
