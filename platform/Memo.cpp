// The multi-line editor. Every editor of this program is read-only for the user, so the editor's own
// handling of a key only moves the caret: arrows, Home, End and the page keys, each from the caret
// (the selection's end), leaving nothing selected. The text changes only through SelText and Lines.
#include <algorithm>

#include "Exception.h"
#include "Forms.h"
#include "StdCtrls.h"

namespace {
const AnsiString kLineBreak = "\r\n";

bool BreakAt(const AnsiString& text, std::size_t pos) {  // a CR LF pair starts at pos
  return pos + 1 < text.size() && text[pos] == '\r' && text[pos + 1] == '\n';
}

int LineStart(const AnsiString& text, int pos) {
  while (pos > 0 && text[pos - 1] != '\n') --pos;
  return pos;
}

int LineEnd(const AnsiString& text, int pos) {
  int size = static_cast<int>(text.size());
  while (pos < size && text[pos] != '\n' && !BreakAt(text, pos)) ++pos;
  return pos;
}
}  // namespace

TMemo::TMemo(TControl* owner) : TWinControl(owner, TControlKind::Memo) { SetTabStop(true); }

void TMemo::SetText(const AnsiString& text) {
  text_ = text;
  selStart_ = selLength_ = 0;
  Changed();
  if (updating_) return;
  Peer().SetText(text_);
  ShowSelection();
}

void TMemo::SetReadOnly(bool readOnly) {
  if (readOnly == readOnly_) return;
  readOnly_ = readOnly;
  Peer().SetReadOnly(readOnly);
}

void TMemo::SetScrollBars(TScrollStyle style) {
  if (style == scrollBars_) return;
  scrollBars_ = style;
  Peer().SetVerticalScrollBar(style == TScrollStyle::ssVertical);
}

void TMemo::Select(int start, int length) {
  int size = static_cast<int>(text_.size());
  selStart_ = std::clamp(start, 0, size);
  selLength_ = std::clamp(length, 0, size - selStart_);
  if (!updating_) ShowSelection();
}

void TMemo::ShowSelection() {
  TForm* form = Form();
  if (form && form->ShowWhenHandled(this)) {
    selectionUnshown_ = true;
    return;
  }
  selectionUnshown_ = false;
  Peer().SetSelection(selStart_, selLength_);
}

void TMemo::ShowChanges() {
  if (!selectionUnshown_) return;
  selectionUnshown_ = false;
  if (!updating_) Peer().SetSelection(selStart_, selLength_);
}

void TMemo::SetSelStart(int position) { Select(position, 0); }

void TMemo::SetSelLength(int length) { Select(selStart_, length); }

void TMemo::SetSelText(const AnsiString& text) {
  int start = selStart_;
  int length = selLength_;
  // The backend is told only what differs (a typed letter after the word it ends, not the whole word
  // again), so that the change it shows and reports is the one the user made.
  std::size_t same = 0, size = text.size(), old = static_cast<std::size_t>(length);
  const char* was = text_.data() + start;
  while (same < size && same < old && text[same] == was[same]) ++same;
  std::size_t sameEnd = 0;
  while (sameEnd < size - same && sameEnd < old - same && text[size - 1 - sameEnd] == was[old - 1 - sameEnd])
    ++sameEnd;
  // Never cut between the two bytes of a line break: the backend would show the break anew whole, and
  // what it reports would be more than the user changed.
  while (same > 0 && was[same - 1] == '\r') --same;
  while (sameEnd > 0 && was[old - sameEnd] == '\n') --sameEnd;
  std::size_t removed = old - same - sameEnd;
  text_.replace(static_cast<std::size_t>(start), old, text);
  if (!updating_) {
    AnsiString changed = text.substr(same, size - same - sameEnd);
    Peer().ReplaceText(start + static_cast<int>(same), static_cast<int>(removed), changed);
  }
  Select(start + static_cast<int>(size), 0);
  if (removed > 0 || size - same - sameEnd > 0) Changed();
}

int TMemo::MoveCaret(WORD key, int caret) const {
  int size = static_cast<int>(text_.size());
  switch (key) {
    case VK_LEFT:
      if (caret >= 2 && BreakAt(text_, caret - 2)) return caret - 2;
      return std::max(0, caret - 1);
    case VK_RIGHT:
      if (BreakAt(text_, caret)) return caret + 2;
      return std::min(size, caret + 1);
    case VK_HOME: return LineStart(text_, caret);
    case VK_END: return LineEnd(text_, caret);
    case VK_PRIOR: return 0;
    case VK_NEXT: return size;
    case VK_UP:
    case VK_DOWN: {
      int start = LineStart(text_, caret);
      int column = caret - start;
      if (key == VK_UP) {
        if (start == 0) return caret;
        int previous = LineStart(text_, start - 1);
        return std::min(previous + column, LineEnd(text_, previous));
      }
      int end = LineEnd(text_, caret);
      if (end >= size) return caret;
      int next = end + (BreakAt(text_, end) ? 2 : 1);
      return std::min(next + column, LineEnd(text_, next));
    }
    default: return -1;
  }
}

void TMemo::KeyDown(WORD& key, TShiftState shift) {
  DoKeyDown(key, shift);
  int caret = selStart_ + selLength_;
  int moved = caret;
  if (!Peer().MoveCaret(key, moved)) moved = MoveCaret(key, caret);
  if (moved >= 0) Select(moved, 0);
}

void TMemo::KeyUp(WORD& key, TShiftState shift) { DoKeyUp(key, shift); }

void TMemo::PointerDown(int where) {
  if (where >= 0) Select(where, 0);
}

// ---- TMemoLines ----

void TMemoLines::Clear() { memo_.SetText(AnsiString()); }

void TMemoLines::Add(const AnsiString& s) {
  AnsiString& text = memo_.text_;
  int oldSize = static_cast<int>(text.size());
  if (!text.empty() && (text.size() < 2 || text.compare(text.size() - 2, 2, kLineBreak) != 0)) text += kLineBreak;
  text += s;
  text += kLineBreak;
  if (!memo_.updating_) memo_.Peer().ReplaceText(oldSize, 0, text.substr(static_cast<std::size_t>(oldSize)));
  memo_.Select(static_cast<int>(text.size()), 0);
  memo_.Changed();
}

int TMemoLines::Count() const {
  const AnsiString& text = memo_.text_;
  int count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t found = text.find(kLineBreak, pos);
    ++count;
    if (found == AnsiString::npos) break;
    pos = found + 2;
  }
  return count;
}

AnsiString TMemoLines::Get(int index) const {
  const AnsiString& text = memo_.text_;
  std::size_t pos = 0;
  for (int i = 0; index >= 0 && pos < text.size(); ++i) {
    std::size_t found = text.find(kLineBreak, pos);
    if (i == index) return text.substr(pos, found == AnsiString::npos ? AnsiString::npos : found - pos);
    if (found == AnsiString::npos) break;
    pos = found + 2;
  }
  throw EListError(index);
}

void TMemoLines::BeginUpdate() { memo_.updating_ = true; }

void TMemoLines::EndUpdate() {
  memo_.updating_ = false;
  memo_.Peer().SetText(memo_.text_);
  memo_.ShowSelection();
}
