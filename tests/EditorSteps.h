// A user's session with the editor, one random step at a time, through the form's own KeyDown / KeyUp,
// and the check that the editor's Qt face shows exactly the bytes and the selection the editor holds.
// Shared by the model-based test and the text fuzz target, so it reports instead of asserting.
#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>

#include <cstdint>
#include <string>

#include "CodePage.h"
#include "CurrentWord.h"
#include "Group.h"
#include "MButton.h"
#include "Mat.h"
#include "My.h"
#include "QtPeers.h"

namespace editor_steps {

inline void Tap(WORD key) {
  Form1->KeyDown(key, {}, false);
  Form1->KeyUp(key, {}, false);
}

inline Mat* Shown() { return KeyboardGroup->layouts[KeyboardGroup->current]; }

// Puts the shown layout's cursor on `key` and presses Enter on it.
inline void Press(MButton* key) {
  Shown()->row = key->row;
  Shown()->col = key->col;
  KeyboardGroup->SwitchTo(KeyboardGroup->current);
  Tap(VK_RETURN);
}

inline MButton* KeyCaptioned(const AnsiString& caption) {
  for (auto& row : Shown()->keys)
    for (MButton* key : row)
      if (key && key->Caption() == caption) return key;
  return nullptr;
}

// The screen position of a byte position, worked out from the bytes alone: a CR LF pair is one
// character, and the position between its CR and LF shows at the pair's start.
inline int ScreenPosition(const AnsiString& text, int byte) {
  int pairs = 0;
  for (int i = 0; i + 1 < byte; ++i)
    if (text[i] == '\r' && text[i + 1] == '\n') ++pairs;
  bool inside = byte > 0 && byte < static_cast<int>(text.size()) && text[byte - 1] == '\r' && text[byte] == '\n';
  return byte - pairs - (inside ? 1 : 0);
}

// Empty when the editor's widget shows exactly what the editor holds; else what differs.
inline std::string FaceMismatch(TMemo* memo) {
  auto* edit = qobject_cast<QPlainTextEdit*>(static_cast<TQtPeer&>(memo->Peer()).Widget());
  if (!edit) return "the editor has no Qt widget";
  const AnsiString& text = memo->Text();
  if (FromEditorFace(edit->document()->toRawText()) != text) return "the widget's text differs from the editor's";
  QTextCursor cursor = edit->textCursor();
  int start = ScreenPosition(text, memo->SelStart());
  int end = ScreenPosition(text, memo->SelStart() + memo->SelLength());
  if (cursor.anchor() != start || cursor.position() != end)
    return "selection shown [" + std::to_string(cursor.anchor()) + ", " + std::to_string(cursor.position()) +
           "), held [" + std::to_string(start) + ", " + std::to_string(end) + ")";
  return std::string();
}

// One step, chosen by r; returns what it did, for a failure message.
inline std::string RunStep(std::uint32_t r) {
  static const WORD kCaretKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_PRIOR, VK_NEXT};
  TMemo* memo = Form1->TEXT;
  std::uint32_t arg = r >> 4;
  switch (r % 8) {
    case 0:
    case 1:
    case 2: {  // type a character of the shown layout
      std::vector<MButton*> typing;
      for (auto& row : Shown()->keys)
        for (MButton* key : row)
          if (key && key->ch) typing.push_back(key);
      if (typing.empty()) return "no character keys";
      MButton* key = typing[arg % typing.size()];
      Press(key);
      return std::string("type byte ") + std::to_string(static_cast<unsigned char>(key->ch));
    }
    case 3:
      Press(KeyCaptioned("<-"));
      return "erase";
    case 4: {  // into the text, a few caret keys, and back
      Press(KeyCaptioned("\xD2\xC5\xCA\xD1\xD2"));  // ТЕКСТ
      std::string keys;
      for (std::uint32_t n = arg % 3 + 1; n > 0; --n, arg /= 8) {
        Tap(kCaretKeys[arg % 8]);
        keys += " " + std::to_string(kCaretKeys[arg % 8]);
      }
      Tap(VK_RETURN);
      return "caret keys" + keys;
    }
    case 5: {  // a word from the list
      if (Form1->WORDS->Items()->Count() == 0) return "no word to choose";
      Press(KeyCaptioned("\xD1\xCB\xCE\xC2\xC0"));  // СЛОВА
      for (std::uint32_t n = arg % 4; n > 0; --n) Tap(VK_DOWN);
      Tap(VK_RETURN);
      return "word " + std::to_string(arg % 4);
    }
    case 6: {  // the caret anywhere, even between a CR and its LF, as only the program itself can put it
      int at = static_cast<int>(arg % (memo->Text().size() + 1));
      memo->SetSelStart(at);
      SelectCurrentWord(memo, Form1->WORDS);
      return "caret to " + std::to_string(at);
    }
    default: {  // another layout
      for (auto& row : Shown()->keys)
        for (MButton* key : row)
          if (key && key->target >= 0) {
            Press(key);
            return "switch layout";
          }
      return "no other layout";
    }
  }
}

}  // namespace editor_steps
