#include "Exception.h"
#include "Forms.h"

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
TScreen screen;
TApplication application;
}  // namespace

TBackend& Backend() { return *current; }
void SetBackend(TBackend* backend) { current = backend ? backend : &headless; }

TScreen* Screen = &screen;
TApplication* Application = &application;

int TScreen::PixelsPerInch() const { return pixelsPerInch_ > 0 ? pixelsPerInch_ : Backend().PixelsPerInch(); }

void TApplication::Run() {
  if (TForm* form = MainForm()) {
    form->Show();
    Backend().Run(form);
  }
}

void TApplication::Terminate() { Backend().Quit(); }

void TApplication::DestroyForms() {
  while (!forms_.empty()) {
    delete forms_.back();
    forms_.pop_back();
  }
}

void TApplication::ShowException(const Exception& e) {
  if (errorBox_)
    errorBox_(Title, e.Message);
  else
    Backend().ShowError(Title, e.Message);
}
