#pragma once
// A session file's zip archive, as the session reader sees it: members by name, their sizes, and
// their bytes streamed through a small buffer. Every call into libzip of the reader is behind
// these functions (session_archive.cpp), so that nothing else of import needs libzip.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace jexcap {

struct SessionArchive;
struct SessionArchiveCloser {
    void operator()(SessionArchive* archive) const;
};
using SessionArchivePtr = std::unique_ptr<SessionArchive, SessionArchiveCloser>;

// The archive in a regular file (the descriptor stays the caller's), or in bytes that outlive
// it; null with a message when it is no readable zip, or libzip is not built in.
SessionArchivePtr open_session_archive(int fd, std::string& error);
SessionArchivePtr open_session_archive(std::string_view bytes, std::string& error);

struct MemberSize {
    bool found = false;
    std::uint64_t size = 0;   // unpacked, as the archive declares it
    std::uint64_t packed = 0; // as stored
};
MemberSize member_size(SessionArchive& archive, const std::string& name);

// The bytes of the archive, and the packed bytes all its members claim: more than the archive
// holds only when members share their data.
std::uint64_t archive_bytes(const SessionArchive& archive);
std::uint64_t packed_bytes(SessionArchive& archive);

// A member's bytes in blocks of at most 64 KiB, to take(); take returns false to stop early.
// A member that unpacks to more than its declared size is refused.
using BlockTaker = std::function<bool(const unsigned char* bytes, std::size_t size)>;
bool stream_member(SessionArchive& archive, const std::string& name, const BlockTaker& take, std::string& error);

} // namespace jexcap
