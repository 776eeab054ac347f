#include "app/serve.h"

#include <iostream>

namespace halvex {
int run_serve(platform::Platform&, int) {
  std::cerr << "halvex: serve mode is not part of this build yet\n";
  return 2;
}
}  // namespace halvex
