// Every caption is whole inside its control at the common screen resolutions, while every control
// keeps the place the window's description and the keyboard's grid give it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>

#include "ProgramFixture.h"
#include "QtPeers.h"
#include "Widgets.h"

namespace {

template <class W>
W* WidgetOf(TControl* c) {
  return dynamic_cast<W*>(static_cast<TQtPeer&>(c->Peer()).Widget());
}

QString WithoutSpaces(QString s) { return s.remove(QChar(' ')); }

class CaptionFitTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(CaptionFitTest, EveryCaptionIsWholeInsideItsControl) {
  Screen->SetPixelsPerInch(GetParam());
  Files files;
  // The shipped layouts and a third whose name is two words.
  files.setInf = "3\nСтрочные\nПрописные\nЛатинские буквы\n11\nабвгдеёжзийклмнопрстуфхцчшщъыьэюя- \n"
                 "11\nАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ- \n11\nabc&\n";
  files.dictionary = "мама\nмыла\n";
  Start(files);

  for (Mat* layout : KeyboardGroup->layouts)
    for (auto& row : layout->keys)
      for (MButton* key : row) {
        if (!key) continue;
        auto* button = WidgetOf<TKeyButton>(key);
        ASSERT_NE(button, nullptr);
        QString caption = button->Caption();
        EXPECT_EQ(caption, QString::fromUtf8(Utf8(key->Caption()))) << "the caption is the key's, unchanged";
        TCaptionFit fit = FitCaption(caption, button->font(), button->CaptionBox().size());
        EXPECT_TRUE(fit.fits) << caption.toStdString() << " at " << GetParam() << " dpi";
        EXPECT_GE(QFontInfo(fit.font).pixelSize(), LegibleFloor(button->font())) << caption.toStdString();
        QString shown;
        for (const QString& line : fit.lines) shown += line;
        EXPECT_EQ(WithoutSpaces(shown), WithoutSpaces(caption)) << "every character is drawn, in order";
      }

  for (TGroupBox* frame : {Form1->Keys, Form1->PTEXT, Form1->PWORDS}) {
    auto* box = WidgetOf<TFrameBox>(frame);
    ASSERT_NE(box, nullptr);
    int firstTop = INT_MAX;
    for (TControl* child : frame->Controls()) firstTop = std::min(firstTop, child->Top());
    QFontMetrics fm(box->TitleFont());
    EXPECT_LE(fm.height(), firstTop) << box->Caption().toStdString() << " reaches into the frame at "
                                      << GetParam() << " dpi";
    EXPECT_LE(fm.horizontalAdvance(box->Caption()), box->width() - 16) << box->Caption().toStdString();
  }

  auto* info = WidgetOf<TWrappingLabel>(Form1->Info);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->text().toStdString(), Utf8(StatisticsText())) << "the label's text is the four lines, whole";
  EXPECT_TRUE(info->Fit(info->text()).fits);
  EXPECT_LE(Form1->Info->Left() + Form1->Info->Width(), Form1->ClientWidth()) << "inside the window's right edge";
  EXPECT_LE(Form1->Info->Top() + Form1->Info->Height(), Form1->ClientHeight()) << "inside its bottom edge";
  EXPECT_EQ(Form1->Info->Left(), Form1->Scale(664));
  EXPECT_EQ(Form1->Info->Top(), Form1->Scale(480));
}

INSTANTIATE_TEST_SUITE_P(Resolutions, CaptionFitTest, ::testing::Values(96, 120, 144, 192));

}  // namespace

namespace {

// With five keys the user must always see where the focus is: a focused word list marks itself even
// when it holds no word to select.
TEST_F(ProgramTest, AFocusedEmptyWordListShowsTheFocus) {
  Files files;
  files.text = "мама";
  Start(files);
  auto* list = WidgetOf<TWordList>(Form1->WORDS);
  ASSERT_NE(list, nullptr);
  QWidget* window = list->window();
  window->activateWindow();
  QApplication::processEvents();
  Click("Пробел");  // a space before the caret: nothing to list
  ASSERT_EQ(Form1->WORDS->Items()->Count(), 0);
  QImage unfocused = list->grab().toImage();
  Click("ТЕКСТ");
  Tap(VK_TAB);  // from the editor to the list, the one way into an empty list
  ASSERT_EQ(Form1->ActiveControl(), Form1->WORDS);
  QApplication::processEvents();
  ASSERT_TRUE(list->hasFocus()) << "Qt's focus follows the layer's";
  QImage focused = list->grab().toImage();
  EXPECT_NE(focused, unfocused) << "the focused empty list must look focused";
}

}  // namespace
