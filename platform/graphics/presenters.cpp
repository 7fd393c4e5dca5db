#include "platform/graphics/presenters.h"

namespace jex::graphics {

PresenterKind choose_presenter(const TerminalCaps& caps) {
    if (caps.kitty) return PresenterKind::kitty;
    if (caps.sixel) return PresenterKind::sixel;
    return PresenterKind::braille;
}

std::string encode_kitty(const Surface&, const TerminalCaps&) { return {}; }
std::string kitty_delete_sequence() { return "\033_Ga=d,d=A,q=2\033\\"; }
std::string encode_sixel(const Surface&, const TerminalCaps&) { return {}; }

void render_braille(const Surface&, CellGrid& cells) {
    for (auto& row : cells) row.fill(U' ');
}

} // namespace jex::graphics
