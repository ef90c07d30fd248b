#include "MButton.h"

#include "Ansi.h"

MButton::MButton(int col, int row, int left, int top, int width, int height, char ch, TGroupBox* frame)
    : TButton(frame), ch(ch), col(col), row(row) {
  SetBounds(left, top, width, height);
  SetParent(frame);
  SetVisible(false);
  SetEnabled(false);
  static const AnsiString space = Ansi("Пробел");
  SetCaption(ch == ' ' ? space : AnsiString(1, ch));
}
