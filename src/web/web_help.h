// The help's wording where the terminal's would mislead in a page: its options are in the
// address and its files in the browser's store.
#pragma once

namespace web {

void use_page_help();

}  // namespace web
