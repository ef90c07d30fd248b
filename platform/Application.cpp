#include <cmath>

#include "Exception.h"
#include "Forms.h"
#include "MessageFit.h"

namespace {
TScreen screen;
TApplication application;
}  // namespace

TScreen* Screen = &screen;
TApplication* Application = &application;

int TScreen::UnzoomedPixelsPerInch() const { return pixelsPerInch_ > 0 ? pixelsPerInch_ : Backend().PixelsPerInch(); }

int TScreen::PixelsPerInch() const {
  int ppi = UnzoomedPixelsPerInch();
  return zoom_ == 1 ? ppi : static_cast<int>(std::lround(ppi * zoom_));
}

void TApplication::Run() {
  if (TForm* form = MainForm()) {
    form->Show();
    Backend().Run(form);
  }
}

void TApplication::Adopt(TForm* form) {
  forms_.push_back(form);
  if (forms_.size() == 1) door_.SetTarget(form);  // the main form: the door's keys go there
}

void TApplication::Terminate() { Backend().Quit(); }

void TApplication::DestroyForms() {
  while (!forms_.empty()) {
    delete forms_.back();
    forms_.pop_back();
  }
}

// Whatever a message holds, its box fits the screen: the recorder sees what a person would.
void TApplication::ShowException(const Exception& e) {
  AnsiString message = FitMessage(e.Message);
  if (errorBox_)
    errorBox_(Title, message);
  else
    Backend().ShowError(Title, message);
}
