#pragma once
// A session file's zip archive, as the session reader sees it: members by name, their sizes, and
// their bytes streamed through a small buffer. The archive is platform/zip's, so that nothing of
// import but the opening here knows of libzip's module.
#include <string>
#include <string_view>

#include "platform/zip/zip_archive.h"

namespace jexcap {

using SessionArchive = jex::zip::Archive;
using SessionArchivePtr = jex::zip::ArchivePtr;
using jex::zip::archive_bytes;
using jex::zip::BlockTaker;
using jex::zip::member_size;
using jex::zip::MemberSize;
using jex::zip::packed_bytes;

// The archive in a regular file (the descriptor stays the caller's), or in bytes that outlive
// it; null with a message when it is no readable zip, or session files are not available.
SessionArchivePtr open_session_archive(int fd, std::string& error);
SessionArchivePtr open_session_archive(std::string_view bytes, std::string& error);

// A member's bytes in blocks of at most 1 MiB, to take(); take returns false to stop early.
// A member that unpacks to more than its declared size is refused.
bool stream_member(SessionArchive& archive, const std::string& name, const BlockTaker& take, std::string& error);

} // namespace jexcap
