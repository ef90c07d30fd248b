/*
 * Registers itself with GoogleTest during static initialisation, so a test executable only has to
 * link it in.
 */
#include "QtTestEnvironment.h"

#include <cstdlib>

#include "Ansi.h"

namespace {
// Qt requires argc and argv to outlive its application object.
int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};
std::unique_ptr<TQtPlatform> platform;
}  // namespace

std::vector<std::string>& ShownErrors() {
  static std::vector<std::string> shown;
  return shown;
}

void QtTestEnvironment::SetUp() {
  // The 0 lets a platform already set in the environment win; Qt reads it at construction, so this
  // comes first.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform = std::make_unique<TQtPlatform>(argc, argv);
  Application->SetErrorBox([](const AnsiString& title, const AnsiString& message) {
    ShownErrors().push_back(Utf8(title) + ": " + Utf8(message));
  });
}

void QtTestEnvironment::TearDown() { platform.reset(); }

namespace {
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);
}
