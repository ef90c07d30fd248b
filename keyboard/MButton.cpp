#include "MButton.h"

#include "Ansi.h"

MButton::MButton(const KeyPlace& place, char ch, TGroupBox* frame)
    : TButton(frame), role(place.role), ch(ch), col(place.col), row(place.row), target(place.target) {
  SetBounds(place.left, place.top, place.width, place.height);
  // Hidden before it joins the frame: a key put into a frame already on screen would be shown there,
  // asking the X server where the pointer is, only to be hidden again; for 80 keys that took 10 ms.
  SetVisible(false);
  SetParent(frame);
  SetEnabled(false);
  static const AnsiString space = Ansi("Пробел");
  if (role == KeyRole::Character) SetCaption(ch == ' ' ? space : AnsiString(1, ch));
  if (const char* command = CommandCaption(role)) SetCaption(Ansi(command));
  // A switch key's caption is its layout's name, which the keyboard gives it.
}
