// Prints the page's tables module (page_tables.h); run by the build.
#include <cstdio>

#include "web/page_tables.h"

int main() {
  const std::string text = web::page_tables_module();
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
