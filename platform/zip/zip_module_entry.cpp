// The one symbol libjexlogic_zip.so exports.
#include "platform/zip/zip_module.h"

extern "C" const jex::zip::ZipModule* jexlogic_zip_module() { return &jex::zip::libzip_functions(); }
