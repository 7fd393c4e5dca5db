/*
 * Keeps one program-wide pointer to a source; a later install replaces the earlier.
 */
#include "board/sample_source.h"

namespace jex {
namespace {
SampleSource* installed = nullptr;
} // namespace

void install_sample_source(SampleSource* source) { installed = source; }
SampleSource* installed_sample_source() { return installed; }

} // namespace jex
