#pragma once
// Zip archives through libzip, which lives in a module of its own (libjexlogic_zip.so) opened on
// the first archive, so that a program that never meets one starts without libzip and the
// libraries under it. Reading streams a member through a small buffer; writing builds a whole
// archive in memory.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jex::zip {

// False, with the reason, where the module is not there (not built, not installed, refused).
bool zip_available(std::string& reason);

struct Archive;
struct ArchiveCloser {
    void operator()(Archive* archive) const;
};
using ArchivePtr = std::unique_ptr<Archive, ArchiveCloser>;

// The archive in a regular file (the descriptor stays the caller's), or in bytes that outlive
// it; null with libzip's reason when it is no readable zip, or the module is not there.
ArchivePtr open_file(int fd, std::string& reason);
ArchivePtr open_bytes(std::string_view bytes, std::string& reason);

struct MemberSize {
    bool found = false;
    std::uint64_t size = 0;   // unpacked, as the archive declares it; UINT64_MAX when it does not
    std::uint64_t packed = 0; // as stored
};
MemberSize member_size(Archive& archive, const std::string& name);

// The bytes of the archive, and the packed bytes all its members claim: more than the archive
// holds only when members share their data.
std::uint64_t archive_bytes(const Archive& archive);
std::uint64_t packed_bytes(Archive& archive);

// A member's bytes in blocks of at most 1 MiB, to take(); take returns false to stop early. A
// member that unpacks to more than its declared size is refused. shown_name is the member's name
// as messages show it.
using BlockTaker = std::function<bool(const unsigned char* bytes, std::size_t size)>;
bool stream_member(Archive& archive, const std::string& name, const std::string& shown_name, const BlockTaker& take,
                   std::string& error);

struct Member {
    std::string name;
    std::string contents;
};
// A deflated archive of the members, in their order, into out (replaced).
bool pack_members(const std::vector<Member>& members, std::string& out, std::string& error);

} // namespace jex::zip
