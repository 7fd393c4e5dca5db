#pragma once
// The 8255 by hand: write a typed byte to any of its four addresses, read any of its three ports.
// Bypasses the shadows. Returns after the key 8.
namespace jex::diagnostics {
void port_test();
}
