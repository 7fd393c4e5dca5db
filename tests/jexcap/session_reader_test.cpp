// Reading session files as sigrok's tools write them, old and new, and as no tool should: small
// archives built here with libzip (or byte by byte, where libzip would not write them).
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jexcap/import/session_reader.h"
#include "jexcap_test_support.h"
#include "session_fixtures.h"

#ifdef JEXCAP_HAVE_LIBZIP
#include <zip.h>

namespace jexcap::testing {
namespace {

struct Member {
    std::string name, contents;
};

// A zip of the members, deflated, built in memory.
std::string zipped(const std::vector<Member>& members) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    zip_source_keep(source);
    for (const Member& m : members)
        zip_file_add(archive, m.name.c_str(), zip_source_buffer(archive, m.contents.data(), m.contents.size(), 0), 0);
    zip_close(archive);
    zip_stat_t info;
    zip_source_stat(source, &info);
    std::string bytes(static_cast<std::size_t>(info.size), '\0');
    zip_source_open(source);
    zip_source_read(source, bytes.data(), info.size);
    zip_source_close(source);
    zip_source_free(source);
    return bytes;
}

std::string session(const std::string& metadata, const std::string& logic, const char* version = "2",
                    const char* member = "logic-1-1") {
    return zipped({{"version", version}, {"metadata", metadata}, {member, logic}});
}

std::string bytes_0_to(int n) {
    std::string data;
    for (int i = 0; i < n; ++i) data += static_cast<char>(i);
    return data;
}

struct Read {
    bool ok;
    std::string error;
    SessionInfo info;
    RecordingSink dump;
};

Read read_all(const std::string& archive_bytes, const UnpackLimit& limit = kUnpackLimit) {
    Read r{false, "", {}, {}};
    const SessionArchivePtr archive = open_session_archive(archive_bytes, r.error);
    r.ok = archive && read_session_metadata(*archive, r.info, r.error) &&
           read_session_samples(*archive, r.info, 1.0, r.dump, r.error, nullptr, limit);
    return r;
}

// The words of the samples, one a sample, from a recording of changes one tick apart.
std::vector<std::uint16_t> per_sample(const RecordingSink& dump) {
    std::vector<std::uint16_t> words;
    for (std::size_t i = 0; i + 1 < dump.times.size(); ++i)
        for (std::int64_t t = dump.times[i]; t < dump.times[i + 1]; ++t) words.push_back(dump.words[i]);
    return words;
}

// Version 1, written by sigrok tools of 2013: blanks around '=', a rate in lower case, probes
// named anything. Probe N is bit N - 1 and channel N - 1; unnamed probes keep their bits.
TEST(SessionReader, VersionOneMetadataWithBlanksReadsAsSigrokReadsIt) {
    const std::string meta = "[global]\nsigrok version = 0.2.0\n\n# saved by hand\n[device 1]\ndriver = demo\n"
                             "capturefile = logic-1\nunitsize = 1\ntotal probes = 8\nsamplerate = 2 mHz\n"
                             "probe1 = CC1\nprobe2 = x\nprobe4 = data\\sbus\n";
    const Read r = read_all(session(meta, bytes_0_to(8), "1\n", "logic-1"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_DOUBLE_EQ(r.info.samplerate_hz, 2e6);
    EXPECT_TRUE(r.info.notes.empty());
    EXPECT_EQ(per_sample(r.dump), (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(SessionReader, ProbesFollowTheirIndexNotTheirNames) {
    // CC1 at bit 2 stays channel 2; bits above the 12 probes are not channels.
    const std::string meta = "[device 1]\ncapturefile=logic-1\ntotal probes=12\nunitsize=2\nprobe3=CC1\nprobe1=D7\n";
    const Read r = read_all(session(meta, std::string("\x04\xF0\xFF\xFF", 4)));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(per_sample(r.dump), (std::vector<std::uint16_t>{0x0004, 0x0FFF}));
}

TEST(SessionReader, ProbesTheCaptureCannotShowAreToldOnce) {
    struct Case {
        const char* name;
        std::string meta;
        std::string logic;
        std::uint16_t word;
        const char* note;
    };
    const Case cases[] = {
        {"beyond the unit", "[device 1]\ncapturefile=logic-1\ntotal probes=16\nunitsize=1\nprobe1=A\nprobe10=J\nprobe11=K\n",
         "\x81", 0x0081, "2 probes, from 'J' (probe10) on, lie beyond the 1-byte samples: they read 0"},
        {"beyond channel 15", "[device 1]\ncapturefile=logic-1\ntotal probes=24\nunitsize=3\nprobe1=A\nprobe17=Q\nprobe24=X\n",
         std::string("\x01\x80\xFF", 3), 0x8001, "2 probes left out, from 'Q' (probe17) on: a capture holds channels 0 to 15"},
    };
    for (const Case& c : cases) {
        const Read r = read_all(session(c.meta, c.logic));
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
        EXPECT_EQ(per_sample(r.dump), std::vector<std::uint16_t>{c.word}) << c.name;
        ASSERT_EQ(r.info.notes.size(), 1u) << c.name;
        EXPECT_EQ(r.info.notes[0], c.note);
    }
}

TEST(SessionReader, RatesAsSigrokParsesThem) {
    const std::pair<const char*, double> cases[] = {
        {"200 kHz", 2e5}, {"1.25 MHz", 1.25e6}, {"20000000", 2e7}, {"2 mhz", 2e6}, {"1 GHZ", 1e9}, {"24MHz", 24e6}, {"10 Hz", 10}};
    for (const auto& [text, hz] : cases) {
        double got = 0;
        EXPECT_TRUE(parse_samplerate(text, got)) << text;
        EXPECT_DOUBLE_EQ(got, hz) << text;
    }
    double got = 0;
    for (const char* bad : {"fast", "2 MHz!", "-5", "1 XHz"}) EXPECT_FALSE(parse_samplerate(bad, got)) << bad;
}

// sigrok reads the bare capturefile when there is one, and the chunks only without it.
TEST(SessionReader, BareCapturefileComesBeforeChunks) {
    const std::string meta = "[device 1]\ncapturefile=logic-1\ntotal probes=8\nunitsize=1\nprobe1=D0\n";
    const Read r = read_all(zipped({{"version", "2"}, {"metadata", meta}, {"logic-1", "\x01"}, {"logic-1-1", "\x02\x02"}}));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(per_sample(r.dump), std::vector<std::uint16_t>{1});
}

TEST(SessionReader, MalformedSessionsAreRefusedWithTheirCause) {
    const std::string meta = "[device 1]\ncapturefile=logic-1\ntotal probes=16\nunitsize=2\n";
    const std::string two = "\x01\x02";
    const std::pair<std::string, const char*> cases[] = {
        {zipped({{"metadata", meta}, {"logic-1-1", two}}), "no 'version' in the archive"},
        {session(meta, two, "3"), "session version '3'; jexcap reads 1 and 2"},
        {zipped({{"version", "2"}, {"logic-1-1", two}}), "no 'metadata' in the archive"},
        {session("[device 1]\nunitsize=1\n", two), "names no capturefile"},
        {session("[device 1]\ncapturefile=logic-1\ntotal probes=8\n", two), "gives no unitsize"},
        {session("[device 1]\ncapturefile=logic-1\nunitsize=1\n", two), "gives no logic probes"},
        {session(meta + "samplerate=fast\n", two), "bad samplerate 'fast'"},
        {session("[device 1]\ncapturefile=logic-1\ntotal probes=x\nunitsize=1\n", two), "bad 'total probes = x'"},
        {session(meta, "\x01\x02\x03"), "the logic data ends inside a sample (unitsize 2)"},
        {session(meta, ""), "the session holds no samples"},
        {session(meta, two, "2", "logic-2-1"), "no logic data: neither 'logic-1' nor 'logic-1-1'"},
    };
    for (const auto& [bytes, message] : cases) {
        const Read r = read_all(bytes);
        EXPECT_FALSE(r.ok) << message;
        EXPECT_NE(r.error.find(message), std::string::npos) << message << ": " << r.error;
    }
}

// A sampler needs the first 8192 samples only: the chunk after them is never opened, so a
// chunk that cannot be read does not matter; reading everything meets it.
TEST(SessionReader, ReadingStopsOnceTheLastNeededSampleIsIn) {
    const std::string meta = "[device 1]\ncapturefile=logic-1\ntotal probes=8\nunitsize=1\nsamplerate=1 MHz\n";
    std::string archive = zipped({{"version", "2"}, {"metadata", meta}, {"logic-1-1", std::string(9000, '\x03')},
                                  {"logic-1-2", std::string(100, '\x07')}});
    // Spoil the second chunk's CRC in its central directory entry.
    const std::size_t entry = archive.rfind(std::string("PK\x01\x02", 4));
    ASSERT_NE(archive.find("logic-1-2", entry), std::string::npos);
    archive[entry + 16] ^= 0x55;
    EXPECT_FALSE(read_all(archive).ok);
    std::string error;
    const SessionArchivePtr opened = open_session_archive(archive, error);
    SessionInfo info;
    ASSERT_TRUE(read_session_metadata(*opened, info, error)) << error;
    CaptureImage image{};
    Sampler sampler({1.0, false, 0.0}, image);
    ASSERT_TRUE(read_session_samples(*opened, info, 1.0, sampler, error)) << error;
    ASSERT_TRUE(sampler.result(error)) << error;
    EXPECT_EQ(image.first_valid, 0);
    EXPECT_EQ(image.last_valid, 8191);
    EXPECT_EQ(image.samples[8191], 3);
}

// Sampled every third sample (and every 1000th), from a later start: each sample is the
// session's sample at that time, though the reader passes over those between unread.
TEST(SessionReader, SparseSamplingTakesTheSampleAtEachTime) {
    std::string logic;
    for (int k = 0; k < 30000 * 300; ++k) {
        const int word = (k / 3) % 65536; // the same word three times, then the next
        logic += static_cast<char>(word & 0xFF), logic += static_cast<char>(word >> 8);
    }
    const std::string meta = "[device 1]\ncapturefile=logic-1\ntotal probes=16\nunitsize=2\nsamplerate=1 MHz\n";
    const std::string bytes = zipped({{"version", "2"}, {"metadata", meta}, {"logic-1-1", logic.substr(0, 4000)},
                                      {"logic-1-2", logic.substr(4000)}});
    for (const double period : {3.0, 1000.0}) {
        SCOPED_TRACE(period);
        std::string error;
        const SessionArchivePtr archive = open_session_archive(bytes, error);
        SessionInfo info;
        ASSERT_TRUE(read_session_metadata(*archive, info, error));
        CaptureImage image{};
        Sampler sampler({period, true, 4094 * period + 5}, image); // index 0 at sample 5
        ASSERT_TRUE(read_session_samples(*archive, info, 1.0, sampler, error)) << error;
        ASSERT_TRUE(sampler.result(error)) << error;
        for (int i = 0; i < 8192; ++i) {
            const auto k = static_cast<long>(5 + i * period);
            if (k >= 30000 * 300) break;
            ASSERT_EQ(image.samples[i], (k / 3) % 65536) << "index " << i;
        }
    }
}

// A chunk whose directory entry declares fewer bytes than its data unpacks to: the reader
// stops at the declared size and says so, so the sizes it planned with are the ones it meets.
TEST(SessionReader, ChunkThatUnpacksBeyondItsDeclaredSizeIsRefused) {
    const std::string meta = "[device 1]\ncapturefile=logic-1\ntotal probes=8\nunitsize=1\n";
    std::string archive = zipped({{"version", "2"}, {"metadata", meta}, {"logic-1-1", std::string(100000, '\x01')}});
    const std::size_t entry = archive.rfind(std::string("PK\x01\x02", 4));
    ASSERT_NE(archive.find("logic-1-1", entry), std::string::npos);
    archive[entry + 24] = 0x10, archive[entry + 25] = 0x00, archive[entry + 26] = 0x00, archive[entry + 27] = 0x00; // 16 bytes
    const Read r = read_all(archive);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_LE(per_sample(r.dump).size(), 16u);
}

TEST(SessionReader, ChunksThatShareTheirDataAreRefusedAtOnce) {
    const std::string bomb = shared_chunks(10000, 4096);
    ASSERT_LT(bomb.size(), 1u << 20);
    const auto started = std::chrono::steady_clock::now();
    const Read r = read_all(bomb);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("of packed data in a file of"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("they share it"), std::string::npos) << r.error;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)); // far from the hours it was
    // One chunk, not shared, reads.
    EXPECT_TRUE(read_all(shared_chunks(1, 4096)).ok);
}

// 4 MiB of one level packs to a few KiB: sampling it all means unpacking more than a limit of
// 1 MiB or 4 times the file, and is refused before anything is unpacked; the first samples
// are not.
TEST(SessionReader, UnpackingBeyondTheLimitIsRefusedBeforeItStarts) {
    const std::string meta = "[device 1]\ncapturefile=logic-1\ntotal probes=8\nunitsize=1\n";
    const std::string archive_bytes = session(meta, std::string(4u << 20, '\x05'));
    const UnpackLimit small{1u << 20, 4};
    std::string error;
    const SessionArchivePtr archive = open_session_archive(archive_bytes, error);
    SessionInfo info;
    ASSERT_TRUE(read_session_metadata(*archive, info, error));
    for (const double period : {1.0, 512.0}) {
        CaptureImage image{};
        Sampler sampler({period, false, 0.0}, image);
        const bool ok = read_session_samples(*archive, info, 1.0, sampler, error, nullptr, small);
        EXPECT_EQ(ok, period == 1.0) << period << ": " << error;
    }
    EXPECT_NE(error.find("reaching the samples asked for means unpacking 4.0 MiB from a file of"), std::string::npos) << error;
    EXPECT_NE(error.find("more than the 1.0 MiB jexcap unpacks for it"), std::string::npos) << error;
}

} // namespace
} // namespace jexcap::testing

#endif
