// Cairo and fontconfig keep font caches for the life of the process; the
// leak checker would report them. Release them once every test has run.

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {
class LibraryCleanup : public ::testing::Environment {
public:
  void TearDown() override {
    cairo_debug_reset_static_data();
    FcFini();
  }
};

const auto* const gCleanup = ::testing::AddGlobalTestEnvironment(new LibraryCleanup);
} // namespace
