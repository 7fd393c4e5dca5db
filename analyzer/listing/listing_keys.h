#pragma once
// The state listing's keys beyond the page keys: S, and the added ones (N B F R, < >, T 5, G,
// D, F1). Each moves the page (or not) and draws it again.
#include "analyzer/listing/listing_page.h"
#include "console/key_codes.h"

namespace jex::analyzer {

// False for a key that is none of them; the page is then left as it is.
bool act_on_listing_key(KeyCode k, int& top, ListingFind& find);
void draw_listing(int top, const ListingFind& find);

} // namespace jex::analyzer
