#include "MButton.h"

#include "Ansi.h"

MButton::MButton(int col, int row, int left, int top, int width, int height, char ch, TGroupBox* frame)
    : TButton(frame), ch(ch), col(col), row(row) {
  SetBounds(left, top, width, height);
  // Hidden before it joins the frame: a key put into a frame already on screen would be shown there,
  // asking the X server where the pointer is, only to be hidden again; for 80 keys that took 10 ms.
  SetVisible(false);
  SetParent(frame);
  SetEnabled(false);
  static const AnsiString space = Ansi("Пробел");
  SetCaption(ch == ' ' ? space : AnsiString(1, ch));
}
