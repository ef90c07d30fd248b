// The byte <-> screen position map of an editor, read off the Qt document itself, and the edits that
// keep the document showing exactly the editor's bytes (see ToEditorFace).
//
// On screen a CR LF pair is one paragraph break and every other byte one character, so the byte of a
// screen position is that position plus the number of paragraph breaks before it: an edit costs what
// it changes, never a pass over the whole text.
//
//   bytes            | screen
//   -----------------+-------------------------------------------------------------
//   CR LF            | one paragraph break; the position between CR and LF shows at the break's start
//   lone CR, lone LF | the marks kLoneCr and kLoneLf
//   any other byte   | its one character
#pragma once

#include <QTextDocument>

#include "System.h"

class TEditorFace {
 public:
  explicit TEditorFace(QTextDocument* document) : document_(document) {}

  int ToQt(int byte) const;
  int ToByte(int qt) const;
  int ByteCount() const;

  // The bytes from `start`, `length` of them, as the document shows them.
  AnsiString Bytes(int start, int length) const;

  void SetText(const AnsiString& bytes);
  // Replaces `length` bytes at `start`. A CR or LF next to the edit may pair up or come apart, so the
  // characters on either side that may change are shown anew too.
  void Replace(int start, int length, const AnsiString& bytes);

 private:
  int BlockStartByte(int block) const;
  int QtOf(int byte, bool& insideBreak) const;

  QTextDocument* document_;
};
