#pragma once
// The graphics operations of the timing view: a small library over the one 640x200 surface,
// shown by the installed console backend while graphics mode is on.
#include <cstdint>

#include "platform/graphics/surface.h"

namespace jex::graphics {

constexpr int kCgaDriver = 1;   // the only driver linked in
constexpr int kCgaHighMode = 4; // 640x200, two colours

constexpr int kCopyMode = 0; // line pixels replace what is there
constexpr int kXorMode = 1;  // line pixels flip what is there; drawing twice removes the line

constexpr int kEmptyFill = 0; // bar fills with the background: an eraser
constexpr int kSolidFill = 1;

// Result codes of our own; the backend's own (negative) codes pass through unchanged.
constexpr int kGraphicsOk = 0;
constexpr int kErrNoDriver = -101;      // initgraph before a driver was registered
constexpr int kErrBadDriverImage = -102; // registerbgidriver given something that is no driver
constexpr int kErrBadDriver = -103;     // initgraph asked for a driver that is not linked
constexpr int kErrBadMode = -104;       // a mode the driver does not have

// What the program links in for registerbgidriver. The signature is checked on registration.
struct DriverImage {
    std::uint32_t signature;
    std::int16_t driver;
    std::int16_t mode;
};
constexpr std::uint32_t kDriverSignature = 0x4A584347; // "JXCG"
extern DriverImage cga_driver_image;

// Driver number (> 0) on success, else a negative code, also kept for graphresult.
int registerbgidriver(const DriverImage* image);
// Clears the surface and enters graphics through the console backend. The path is where a
// loadable driver would be read from; only linked drivers exist, so it is ignored.
void initgraph(int* driver, int* mode, const char* path);
int graphresult();
const char* grapherrormsg(int code);
void closegraph();
bool graphics_active();

void setwritemode(int mode);
void cleardevice();
void setfillstyle(int pattern, int color);
// Corners included, any corner order; also forgets the texts it overlaps.
void bar(int left, int top, int right, int bottom);
void line(int x1, int y1, int x2, int y2);

int textwidth(const char* text);
int textheight(const char* text);
void outtextxy(int x, int y, const char* text);

// Tells the presenters where the picture's trace rows lie (a text fallback draws those rows as
// rows of text). initgraph forgets it.
void settracelayout(const TraceLayout& layout);

} // namespace jex::graphics
