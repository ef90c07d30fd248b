/*
 * Supplies the constant tables that the main window is built from; nothing here runs.
 * MyDescription points at kControls, whose Task entry points in turn at kTaskLines, so both arrays
 * have static lifetime and stay readable as long as the program runs. Parents and handlers are
 * linked by name strings, which the compiler doesn't check.
 */
#include "MyDescription.h"

namespace {
// No count goes with these lines, so nullptr has to stay last and a new line goes in before it.
const char* const kTaskLines[] = {
    "Задание:",
    "1. На экране дисплея визуализировать клавиатуру",
    "2. С использованием ограниченного числа клавиш(5) осуществлять работу с текстом",
    "3. Предусмотреть быстрый набор текста с использованием встроенного словаря",
    nullptr,
};

// A parent stands before the control that names it. Child positions fit the parent's own size:
// TEXT spans 8 + 633 = 641 of PTEXT's 649. Moving an entry changes the tab order.
const ControlDescription kControls[] = {
    {.name = "Info", .kind = TControlKind::Label, .left = 664, .top = 480, .width = 21, .height = 16,
     .caption = "Info"},
    {.name = "Keys", .kind = TControlKind::GroupBox, .left = 8, .top = 160, .width = 649, .height = 313,
     .caption = "Раскладка", .ownFont = true},
    {.name = "PTEXT", .kind = TControlKind::GroupBox, .left = 8, .top = 8, .width = 649, .height = 153,
     .caption = "Текст"},
    {.name = "TEXT", .kind = TControlKind::Memo, .parent = "PTEXT", .left = 8, .top = 16, .width = 633,
     .height = 129, .tabStop = false, .readOnly = true, .hideSelection = false, .verticalScrollBar = true,
     .onKeyDown = "TEXTKeyDown", .onKeyUp = "TEXTKeyUp"},
    {.name = "PWORDS", .kind = TControlKind::GroupBox, .left = 664, .top = 8, .width = 177, .height = 465,
     .caption = "Слова"},
    {.name = "WORDS", .kind = TControlKind::ListBox, .parent = "PWORDS", .left = 8, .top = 16, .width = 161,
     .height = 441, .tabStop = true, .itemHeight = 16, .onEnter = "WORDSEnter", .onKeyDown = "WORDSKeyDown"},
    {.name = "Task", .kind = TControlKind::Memo, .left = 8, .top = 480, .width = 649, .height = 73,
     .tabStop = true, .enabled = false, .readOnly = true, .lines = kTaskLines},
};
}  // namespace

const WindowDescription MyDescription = {
    .caption = "Набор текста пятью клавишами",
    .left = 247,
    .top = 145,
    .clientWidth = 848,
    .clientHeight = 560,
    .pixelsPerInch = 120,
    .fontHeight = -13,
    .fontName = "MS Sans Serif",
    .color = 0xF0F0F0,
    .onActivate = "FormActivate",
    .controls = kControls,
    .controlCount = static_cast<int>(sizeof kControls / sizeof kControls[0]),
};
