#pragma once
// What the zip module (libjexlogic_zip.so, the libzip adapter) hands the program that opens it.
#include "platform/zip/zip_archive.h"

namespace jex::zip {

constexpr int kZipModuleVersion = 1;

struct ZipModule {
    int version;
    Archive* (*open_file)(int fd, std::string& reason);
    Archive* (*open_bytes)(std::string_view bytes, std::string& reason);
    void (*close)(Archive* archive);
    MemberSize (*member_size)(Archive& archive, const std::string& name);
    std::uint64_t (*archive_bytes)(const Archive& archive);
    std::uint64_t (*packed_bytes)(Archive& archive);
    bool (*stream_member)(Archive& archive, const std::string& name, const std::string& shown_name,
                          const BlockTaker& take, std::string& error);
    bool (*pack_members)(const std::vector<Member>& members, std::string& out, std::string& error);
};

// The module's side, in zip_libzip.cpp.
const ZipModule& libzip_functions();

} // namespace jex::zip

#define JEXLOGIC_MODULE_EXPORT __attribute__((visibility("default")))
// The module's one exported symbol.
extern "C" JEXLOGIC_MODULE_EXPORT const jex::zip::ZipModule* jexlogic_zip_module();
