#pragma once
// The faces of a plot's texts: sans-serif and its bold, as fontconfig chose them when the module
// was built, opened from their files with the rendering options fontconfig gave them. A plot
// then draws the same letters without starting fontconfig, whose start-up (reading all of its
// configuration) was most of the time of a small plot. Where a file has gone since, the face
// is cairo's own sans-serif, through fontconfig, as before.
#include <cairo.h>

namespace jex::plot {

// Makes the face (and its options) the one cr draws and measures text with.
void use_text_face(cairo_t* cr, bool bold);
// At exit: gives back the faces and what fontconfig held, if it was started.
void release_text_faces();
// Whether the faces come from their files (the build found them and they are there).
bool text_faces_from_files();
// Tests: draw with fontconfig's faces even where the files are there (false goes back).
void use_fontconfig_faces(bool on);

} // namespace jex::plot
