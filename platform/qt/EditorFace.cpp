#include "EditorFace.h"

#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

#include "CodePage.h"

int TEditorFace::BlockStartByte(int block) const {
  return document_->findBlockByNumber(block).position() + block;  // each break before it is two bytes
}

int TEditorFace::ByteCount() const {
  return document_->characterCount() - 1 + document_->blockCount() - 1;
}

int TEditorFace::QtOf(int byte, bool& insideBreak) const {
  byte = std::clamp(byte, 0, ByteCount());
  // The last block that starts at or before the byte.
  int lo = 0, hi = document_->blockCount() - 1;
  while (lo < hi) {
    int mid = (lo + hi + 1) / 2;
    if (BlockStartByte(mid) <= byte)
      lo = mid;
    else
      hi = mid - 1;
  }
  insideBreak = lo + 1 < document_->blockCount() && byte == BlockStartByte(lo + 1) - 1;
  return byte - lo - (insideBreak ? 1 : 0);
}

int TEditorFace::ToQt(int byte) const {
  bool inside;
  return QtOf(byte, inside);
}

int TEditorFace::ToByte(int qt) const {
  qt = std::clamp(qt, 0, document_->characterCount() - 1);
  return qt + document_->findBlock(qt).blockNumber();
}

AnsiString TEditorFace::Bytes(int start, int length) const {
  start = std::clamp(start, 0, ByteCount());
  length = std::clamp(length, 0, ByteCount() - start);
  bool startInside, endInside;
  int from = QtOf(start, startInside);
  int to = QtOf(start + length, endInside);
  if (endInside) ++to;  // a range that ends between CR and LF: read the whole break, keep its CR
  QTextCursor cursor(document_);
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  AnsiString region = FromEditorFace(cursor.selectedText());
  return region.substr(static_cast<std::size_t>(start - ToByte(from)), static_cast<std::size_t>(length));
}

void TEditorFace::SetText(const AnsiString& bytes) {
  document_->setPlainText(ToEditorFace(bytes));
  // Qt's plain-text layout makes a layout object for every paragraph the first time an edit narrows
  // the widest line it knows of (typing at the end of the text makes that line the widest, erasing
  // narrows it): 22 ms for a text of 1 MB, a fifth of a second for 10 MB, inside one key press. Made
  // while the text loads, that edit costs what the later ones do, a walk over the paragraphs.
  for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) block.layout();
}

void TEditorFace::Replace(int start, int length, const AnsiString& bytes) {
  start = std::clamp(start, 0, ByteCount());
  length = std::clamp(length, 0, ByteCount() - start);
  bool startInside, endInside;
  int from = QtOf(start, startInside);
  int to = QtOf(start + length, endInside);
  if (endInside) ++to;  // the whole break goes; its CR is shown again below
  // A lone CR just before may pair with an LF the edit brings, a lone LF just after with a CR.
  if (from > 0 && document_->characterAt(from - 1) == QChar(kLoneCr)) --from;
  if (document_->characterAt(to) == QChar(kLoneLf)) ++to;

  QTextCursor cursor(document_);
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  AnsiString old = FromEditorFace(cursor.selectedText());
  int regionStart = ToByte(from);
  int head = start - regionStart;
  int tail = static_cast<int>(old.size()) - (head + length);
  cursor.insertText(ToEditorFace(old.substr(0, head) + bytes + old.substr(old.size() - tail)));
}
