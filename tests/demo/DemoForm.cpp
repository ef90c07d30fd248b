/*
 * Builds a small fixed window of controls and turns their events into lines of text. The
 * constructor lays out the controls and binds the handlers. Every handler goes through Note, which
 * gets the sender's name from NameOf and appends one entry to the log. A button click also changes
 * the editor's text.
 */
#include "DemoForm.h"

#include <cstdio>

#include "Ansi.h"

TDemoForm::TDemoForm() {
  SetPixelsPerInch(120);
  TFont font;
  font.Height = -Scale(13);
  SetFont(font);
  SetCaption(Ansi("Проба элементов"));
  SetBounds(100, 100, Scale(520), Scale(300));
  SetBorderStyle(TBorderStyle::bsSingle);

  Box = new TGroupBox(this);
  Box->SetBounds(Scale(8), Scale(8), Scale(300), Scale(80));
  Box->SetParent(this);
  Box->SetCaption(Ansi("Кнопки"));
  const char* captions[3] = {"Один", "Два", "Три"};
  for (int i = 0; i < 3; ++i) {
    Buttons[i] = new TButton(Box);
    // Lefts are 10, 105 and 200 before scaling, so 90-wide buttons stand 5 apart and the last ends
    // at 290, inside the 300-wide box.
    Buttons[i]->SetBounds(Scale(10 + 95 * i), Scale(24), Scale(90), Scale(44));
    Buttons[i]->SetParent(Box);
    Buttons[i]->SetCaption(Ansi(captions[i]));
    Buttons[i]->OnClick = Bind(this, &TDemoForm::ButtonClick);
  }

  Memo = new TMemo(this);
  Memo->SetBounds(Scale(8), Scale(96), Scale(300), Scale(120));
  Memo->SetParent(this);
  Memo->SetReadOnly(true);
  Memo->SetHideSelection(false);
  Memo->SetTabStop(false);
  Memo->SetScrollBars(TScrollStyle::ssVertical);
  Memo->Lines()->Add(Ansi("Съешь же ещё этих мягких"));
  Memo->Lines()->Add(Ansi("французских булок"));

  List = new TListBox(this);
  List->SetBounds(Scale(320), Scale(8), Scale(190), Scale(208));
  List->SetParent(this);
  List->SetItemHeight(Scale(16));
  for (const char* item : {"альфа", "бета", "гамма"}) List->Items()->Add(Ansi(item));

  Status = new TLabel(this);
  Status->SetBounds(Scale(8), Scale(230), 0, 0);
  Status->SetParent(this);
  Status->SetCaption(Ansi("Стрелки ведут, Enter нажимает"));

  // The group box and the label are not bound here, so they add no entries.
  for (TControl* c : std::initializer_list<TControl*>{Buttons[0], Buttons[1], Buttons[2], Memo, List}) {
    c->OnEnter = Bind(this, &TDemoForm::AnyEnter);
    c->OnExit = Bind(this, &TDemoForm::AnyExit);
    c->OnKeyDown = Bind(this, &TDemoForm::AnyKeyDown);
    c->OnKeyUp = Bind(this, &TDemoForm::AnyKeyUp);
  }
}

std::string TDemoForm::NameOf(TObject* sender) const {
  // These comparisons come before the caption lookup, so the three get fixed names whatever their
  // captions hold. A null sender or one that is no control gives "?".
  if (sender == Memo) return "Memo";
  if (sender == List) return "List";
  if (sender == this) return "Form";
  auto* control = dynamic_cast<TControl*>(sender);
  return control ? Utf8(control->Caption()) : "?";
}

void TDemoForm::Note(TObject* sender, const std::string& what) {
  log.push_back(what + " " + NameOf(sender));
  if (echo) {
    std::printf("%s\n", log.back().c_str());
    // Flushed per entry, so a piped reader sees each event at once.
    std::fflush(stdout);
  }
}

void TDemoForm::ButtonClick(TObject* Sender) {
  // Logged before the editor changes. The cast below is unchecked: bind this handler to buttons
  // only.
  Note(Sender, "click");
  // A click also types the button's caption into the editor, where the selection stands.
  Memo->SetSelText(static_cast<TButton*>(Sender)->Caption());
}

void TDemoForm::AnyEnter(TObject* Sender) { Note(Sender, "enter"); }
void TDemoForm::AnyExit(TObject* Sender) { Note(Sender, "exit"); }
// Key is only read. Code 13 in the editor logs "keydown 13 Memo".
void TDemoForm::AnyKeyDown(TObject* Sender, WORD& Key, TShiftState) { Note(Sender, "keydown " + std::to_string(Key)); }
void TDemoForm::AnyKeyUp(TObject* Sender, WORD& Key, TShiftState) { Note(Sender, "keyup " + std::to_string(Key)); }
