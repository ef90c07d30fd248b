#include "Peer.h"

namespace {
// Runs with no window system at all: peers draw nothing and the event loop returns at once.
class THeadlessBackend : public TBackend {
 public:
  std::unique_ptr<TPeer> CreatePeer(TControl*, TControlKind) override { return std::make_unique<TPeer>(); }
  int PixelsPerInch() override { return 120; }
  void Run(TForm*) override {}
  void Quit() override {}
  void ShowError(const AnsiString&, const AnsiString&) override {}
};

THeadlessBackend headless;
TBackend* current = &headless;
}  // namespace

TBackend& Backend() { return *current; }
void SetBackend(TBackend* backend) { current = backend ? backend : &headless; }
