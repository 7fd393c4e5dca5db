#include "jexcap/import/session_reader.h"

#ifdef JEXCAP_HAVE_LIBZIP
#include <zip.h>
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "jexcap/import/channel_map.h"
#include "jexcap/import/signal_table.h"
#include "jexcap/messages.h"

namespace jexcap {

bool parse_samplerate(const std::string& text, double& hz) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value) || value <= 0.0) return false;
    while (*end == ' ') ++end;
    if (*end == 'k' || *end == 'K') value *= 1e3, ++end;
    else if (*end == 'M') value *= 1e6, ++end;
    else if (*end == 'G') value *= 1e9, ++end;
    if (std::strcmp(end, "Hz") == 0 || std::strcmp(end, "hz") == 0) end += 2;
    hz = value;
    return *end == '\0' && std::isfinite(hz);
}

#ifdef JEXCAP_HAVE_LIBZIP
namespace {

constexpr zip_uint64_t kMaxMetadata = 1 << 20;

bool read_member(zip_t* archive, const char* name, std::string& text, std::string& error) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name, 0, &stat) != 0) return error = std::string("no '") + name + "' in the archive: not a session file", false;
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxMetadata)
        return error = std::string("'") + name + "' is larger than a session's metadata can be", false;
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file) return error = std::string("cannot open '") + name + "': " + zip_strerror(archive), false;
    text.assign(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t got = zip_fread(file, text.data(), stat.size);
    const bool ok = got == static_cast<zip_int64_t>(stat.size);
    if (!ok) error = std::string("cannot read '") + name + "': " + zip_file_strerror(file);
    zip_fclose(file);
    return ok;
}

struct Metadata {
    std::string capturefile, samplerate;
    long total_probes = -1, unitsize = -1;
    std::vector<std::string> probes; // by number - 1; empty: disabled
};

bool parse_key(Metadata& m, const std::string& key, const std::string& value, std::string& error) {
    char* end = nullptr;
    if (key == "capturefile") m.capturefile = value;
    else if (key == "samplerate") m.samplerate = value;
    else if (key == "total probes") m.total_probes = std::strtol(value.c_str(), &end, 10);
    else if (key == "unitsize") m.unitsize = std::strtol(value.c_str(), &end, 10);
    else if (key.rfind("probe", 0) == 0) {
        const long n = std::strtol(key.c_str() + 5, &end, 10);
        if (*end != '\0' || n < 1 || n > kMaxSessionProbes)
            return error = "probe " + excerpt(key) + " beyond the " + std::to_string(kMaxSessionProbes) + " a session may hold", false;
        if (m.probes.size() < static_cast<std::size_t>(n)) m.probes.resize(static_cast<std::size_t>(n));
        m.probes[static_cast<std::size_t>(n - 1)] = value;
    }
    if (end && *end != '\0') return error = "bad " + excerpt(key + "=" + value) + " in the metadata", false;
    return true;
}

// The [device 1] section; other devices and the global section are passed over.
bool parse_metadata(const std::string& text, Metadata& m, std::string& error) {
    bool in_device = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.front() == '[') {
            in_device = line == "[device 1]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (in_device && equals != std::string::npos && !parse_key(m, line.substr(0, equals), line.substr(equals + 1), error))
            return false;
    }
    return true;
}

bool check_metadata(const Metadata& m, SessionInfo& info, std::string& error) {
    if (m.capturefile.empty()) return error = "the metadata names no capturefile: the session holds no logic data", false;
    if (m.total_probes < 1 || m.total_probes > kMaxSessionProbes)
        return error = "the metadata gives " + std::to_string(m.total_probes) + " probes; a session holds 1 to " +
                       std::to_string(kMaxSessionProbes), false;
    const long least = (m.total_probes + 7) / 8;
    if (m.unitsize < least || m.unitsize > 8)
        return error = "unitsize " + std::to_string(m.unitsize) + " does not hold " + std::to_string(m.total_probes) + " probes", false;
    if (m.probes.size() > static_cast<std::size_t>(m.total_probes))
        return error = "probe" + std::to_string(m.probes.size()) + " beyond the " + std::to_string(m.total_probes) + " probes", false;
    if (!m.samplerate.empty() && !parse_samplerate(m.samplerate, info.samplerate_hz))
        return error = "bad samplerate " + excerpt(m.samplerate), false;
    info.capturefile = m.capturefile;
    info.unitsize = static_cast<int>(m.unitsize);
    return true;
}

// Probes map to channels as VCD signals do, by the numbers their names end with or in order.
void map_probes(const Metadata& m, SessionInfo& info) {
    SignalTable table;
    ChannelMap channels;
    std::fill(std::begin(info.channel_of_bit), std::end(info.channel_of_bit), -1);
    std::vector<int> bits;
    for (std::size_t bit = 0; bit < m.probes.size(); ++bit) {
        if (m.probes[bit].empty()) continue; // a disabled probe
        const int channel = channels.declare(table.size(), m.probes[bit], 1, false);
        table.add(std::to_string(bit), {1, static_cast<std::int8_t>(channel), false});
        bits.push_back(static_cast<int>(bit));
    }
    channels.finish(table, info.notes);
    for (std::size_t i = 0; i < bits.size(); ++i) info.channel_of_bit[bits[i]] = table.at(i).first_channel;
}

} // namespace

bool read_session_metadata(zip_t* archive, SessionInfo& info, std::string& error) {
    std::string version, text;
    if (!read_member(archive, "version", version, error)) return false;
    while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
    if (version != "1" && version != "2") return error = "session version " + excerpt(version) + "; jexcap reads 1 and 2", false;
    if (!read_member(archive, "metadata", text, error)) return false;
    Metadata m;
    if (!parse_metadata(text, m, error) || !check_metadata(m, info, error)) return false;
    map_probes(m, info);
    return true;
}

#endif

} // namespace jexcap
