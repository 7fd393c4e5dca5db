#include "platform/plot/plot_fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

namespace jex::plot {
namespace {

// From the build (plot_fonts.cmake): each face's file, and what fontconfig said of how to draw
// it (antialias, hinting and the like) in fontconfig's own name syntax.
struct FaceFile {
    const char* path;
    const char* options;
};
#ifdef JEX_PLOT_FONT_REGULAR
constexpr FaceFile kFiles[2] = {{JEX_PLOT_FONT_REGULAR, JEX_PLOT_FONT_REGULAR_OPTIONS}, {JEX_PLOT_FONT_BOLD, JEX_PLOT_FONT_BOLD_OPTIONS}};
#else
constexpr FaceFile kFiles[2] = {{"", ""}, {"", ""}};
#endif

cairo_font_face_t* file_faces[2] = {nullptr, nullptr};
bool tried[2] = {false, false};
bool fontconfig_used = false;
bool fontconfig_only = false;

// The pattern fontconfig would have matched, made by hand: with its file named, cairo opens
// the face itself and reads the same drawing options from it, so the letters come out alike.
// Parsing a pattern needs none of fontconfig's configuration.
void open_face(int which) {
    tried[which] = true;
    const FaceFile& f = kFiles[which];
    if (!*f.path || access(f.path, R_OK) != 0) return;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(f.options));
    if (!pattern) return;
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(f.path));
    FcPatternAddInteger(pattern, FC_INDEX, 0);
    file_faces[which] = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    if (cairo_font_face_status(file_faces[which]) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(file_faces[which]);
        file_faces[which] = nullptr;
    }
}

} // namespace

void use_text_face(cairo_t* cr, bool bold) {
    const int which = bold ? 1 : 0;
    if (!tried[which]) open_face(which);
    if (file_faces[which] && !fontconfig_only) return cairo_set_font_face(cr, file_faces[which]);
    fontconfig_used = true;
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

void release_text_faces() {
    for (int which = 0; which < 2; ++which) {
        if (file_faces[which]) cairo_font_face_destroy(file_faces[which]);
        file_faces[which] = nullptr;
        tried[which] = false;
    }
    cairo_debug_reset_static_data();
    if (fontconfig_used) FcFini();
    fontconfig_used = false;
}

bool text_faces_from_files() {
    for (int which = 0; which < 2; ++which)
        if (!tried[which]) open_face(which);
    return file_faces[0] && file_faces[1];
}

void use_fontconfig_faces(bool on) { fontconfig_only = on; }

} // namespace jex::plot
