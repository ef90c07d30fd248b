// Shows the demonstration form in a real window; prints every event it receives, one per line.
#include "DemoForm.h"
#include "QtPlatform.h"

int main(int argc, char** argv) {
  TQtPlatform platform(argc, argv);
  TDemoForm* form = nullptr;
  Application->CreateForm(form);
  form->echo = true;
  form->OnActivate = [form](TObject*) {
    form->Memo->SetSelStart(3);
    form->Memo->SetSelLength(4);  // a selection to see while the editor lacks the focus
  };
  Application->Run();
  return 0;
}
