// umbergrove-render: renders an audio file (or a built-in demo) through the
// Umbergrove VST3 plug-in, loaded from its bundle like a host does.

#include <iostream>
#include <unistd.h>

#include "Options.h"
#include "Render.h"

int main(int argc, char** argv) {
  try {
    const render::Options options = render::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    return render::run(options, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
  } catch (const render::UsageError& e) {
    std::cerr << "umbergrove-render: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "umbergrove-render: " << e.what() << "\n";
    return 1;
  }
}
