// Every text the window shows reads: 4.5:1 or more against what is drawn behind it (WCAG 2.2, 1.4.3),
// whatever the desktop's colours, measured on grabs of the drawn window. A text's colour is taken from
// the grab itself: each pixel the text changes, against the same pixel drawn without the text; the
// strongest of them is the text's own colour where a stroke covers a whole pixel. The grabs are kept
// under screenshots/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include <cstdio>
#include <map>

#include "FocusMark.h"
#include "Grabs.h"
#include "ProgramFixture.h"
#include "Widgets.h"

namespace {

constexpr double kTextContrast = 4.5;

// The desktops the focus mark is tried on, as whole palettes: light and dark, with highlights that stand
// out, that do not, and that are the selection's own ground.
struct Desktop {
  const char* name;
  QColor face, base, text, highlight, highlightedText;
};
const Desktop kDesktops[] = {
    {"light-blue", QColor(0xef, 0xef, 0xef), Qt::white, Qt::black, QColor(0x00, 0x78, 0xd7), Qt::white},
    {"light-pale", QColor(0xef, 0xef, 0xef), Qt::white, Qt::black, QColor(0xe0, 0xe0, 0xe0), Qt::black},
    {"light-default", QColor(0xef, 0xef, 0xef), Qt::white, Qt::black, QColor(0x30, 0x8c, 0xc6), Qt::white},
    {"dark", QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a), Qt::white, QColor(0x2a, 0x3a, 0x4a), Qt::white},
    {"dark-grey-text", QColor(0x20, 0x20, 0x20), QColor(0x20, 0x20, 0x20), QColor(0x70, 0x70, 0x70),
     QColor(0xff, 0xc0, 0x40), QColor(0x70, 0x70, 0x70)},
};

// A desktop's palette as a platform gives it: its disabled colours are the constructor's.
QPalette PaletteOf(const Desktop& d) {
  QPalette p(d.face, d.face);
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Base, d.base);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) p.setColor(group, role, d.text);
    p.setColor(group, QPalette::Highlight, d.highlight);
    p.setColor(group, QPalette::HighlightedText, d.highlightedText);
  }
  return p;
}

// The contrast of a text against each ground it stands on: for every colour of the bare grab under the
// text's pixels, the strongest contrast among them. A ground under only a few pixels is the soft rim of
// another ground's edge, not a ground of its own.
std::map<QRgb, double> TextContrasts(const QImage& drawn, const QImage& bare) {
  std::map<QRgb, double> strongest;
  std::map<QRgb, int> pixels;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) {
      QRgb ground = bare.pixel(x, y), ink = drawn.pixel(x, y);
      if (ground == ink) continue;
      ++pixels[ground];
      strongest[ground] = std::max(strongest[ground], ContrastRatio(QColor(ink), QColor(ground)));
    }
  for (auto [ground, count] : pixels)
    if (count < 12) strongest.erase(ground);
  return strongest;
}

class ContrastTest : public ProgramTest, public ::testing::WithParamInterface<Desktop> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    saved_ = QApplication::palette();
    QApplication::setPalette(PaletteOf(GetParam()));
  }
  void TearDown() override {
    ProgramTest::TearDown();
    QApplication::setPalette(saved_);
  }

  // Records the text's contrast on each of its grounds, as "what on #ground".
  void Measure(const std::string& what, const QImage& drawn, const QImage& bare, bool required = true) {
    std::map<QRgb, double> contrasts = TextContrasts(drawn, bare);
    EXPECT_FALSE(contrasts.empty()) << what << " is not drawn";
    for (auto [ground, ratio] : contrasts) {
      std::printf("%-15s %-34s on #%06x %5.2f\n", GetParam().name, what.c_str(), ground & 0xffffff, ratio);
      if (required) {
        EXPECT_GE(ratio, kTextContrast) << what << " on #" << std::hex << (ground & 0xffffff);
      }
    }
  }

  // A grab of the widget with its text drawn in the colour of its ground, which hides it.
  static QImage WithoutText(QWidget* w) {
    QPalette shown = w->palette(), hidden = shown;
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> kTextOnGround[] = {
        {QPalette::Text, QPalette::Base},
        {QPalette::HighlightedText, QPalette::Highlight},
        {QPalette::WindowText, QPalette::Window},
    };
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      for (auto [text, ground] : kTextOnGround) hidden.setColor(group, text, shown.color(group, ground));
    w->setPalette(hidden);
    QImage bare = Grab(w);
    w->setPalette(shown);
    return bare;
  }

  // The key's grab and its grab without the caption.
  static std::pair<QImage, QImage> KeyGrabs(MButton* key) {
    auto* button = WidgetOf<TKeyButton>(key);
    QString caption = button->Caption();
    QImage drawn = Grab(button);
    button->SetCaption(QString());
    QImage bare = Grab(button);
    button->SetCaption(caption);
    return {drawn, bare};
  }

  QPalette saved_;
};

TEST_P(ContrastTest, EveryTextReadsAgainstItsGround) {
  Files files;
  files.dictionary = "мама\nмыла\nмолоко\n";
  files.text = "Мама мыла раму. ";
  Start(files);
  QWidget* window = WidgetOf(Form1);
  window->activateWindow();
  Click("м");
  ASSERT_GT(Form1->WORDS->Items()->Count(), 1);
  Form1->WORDS->SetItemIndex(0);

  // The keys: one under the focus mark, one beside it, and a key of words.
  MoveCursorTo(0, 0);
  auto [focused, focusedBare] = KeyGrabs(Shown()->keys[0][0]);
  Measure("key under the focus mark", focused, focusedBare);
  auto [key, keyBare] = KeyGrabs(Shown()->keys[0][1]);
  Measure("key", key, keyBare);
  for (auto& row : Shown()->keys)
    for (MButton* k : row)
      if (k && Utf8(k->Caption()) == "ВЫХОД") {
        auto [word, wordBare] = KeyGrabs(k);
        Measure("key of a word", word, wordBare);
      }

  // A frame's title hidden, not taken away: without a title the frame's line would run through its place.
  for (TGroupBox* frame : {Form1->Keys, Form1->PTEXT, Form1->PWORDS}) {
    auto* box = WidgetOf<TFrameBox>(frame);
    QRect title(0, 0, box->width(), box->childrenRect().top());  // above the controls inside
    Measure("frame title " + box->Caption().toStdString(), Grab(box).copy(title), WithoutText(box).copy(title));
  }
  auto* info = WidgetOf<TWrappingLabel>(Form1->Info);
  Measure("statistics", Grab(info), WithoutText(info));

  auto* editor = WidgetOf<TTextEdit>(Form1->TEXT);
  Measure("editor and its current word", Grab(editor), WithoutText(editor));

  // The list, its current word under the focus mark: the texts are taken away, the mark stays.
  auto* list = WidgetOf<TWordList>(Form1->WORDS);
  Keep(Grab(window), std::string("contrast-") + GetParam().name);
  Click("СЛОВА");
  ASSERT_TRUE(list->hasFocus());
  QImage listDrawn = Grab(list);
  std::vector<QString> words;
  for (int i = 0; i < list->count(); ++i) words.push_back(list->item(i)->text()), list->item(i)->setText(QString());
  QImage listBare = Grab(list);
  for (int i = 0; i < list->count(); ++i) list->item(i)->setText(words[std::size_t(i)]);
  Measure("list and its current word", listDrawn, listBare);
  Keep(Grab(window), std::string("contrast-") + GetParam().name + "-list");

  // The task is a disabled control, drawn as the platform draws one: its figure is told, not required.
  auto* task = WidgetOf<TTextEdit>(Form1->Task);
  Measure("task (disabled)", Grab(task), WithoutText(task), false);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ContrastTest, ::testing::ValuesIn(kDesktops),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace

// The nearest lightness of the colour's hue that reads, the darker of two as near: the plain scan of all
// 256 is the model for the search that starts at the colour's own.
TEST(WithContrastTest, FindsTheNearestLightnessThatReads) {
  auto scan = [](QColor colour, std::initializer_list<QColor> against, double ratio) {
    QColor nearest;
    int nearestDistance = 256;
    for (int lightness = 0; lightness <= 255; ++lightness) {
      QColor c = QColor::fromHsl(colour.hslHue(), colour.hslSaturation(), lightness);
      bool reads = true;
      for (QColor a : against) reads = reads && ContrastRatio(c, a) >= ratio;
      if (reads && std::abs(lightness - colour.lightness()) < nearestDistance) {
        nearest = c.toRgb();
        nearestDistance = std::abs(lightness - colour.lightness());
      }
    }
    return nearest;
  };
  const QColor grounds[] = {Qt::white, Qt::black, QColor(0x80, 0x80, 0x80), QColor(0x00, 0x78, 0xd7),
                            QColor(0xef, 0xef, 0xef)};
  for (int hue = -1; hue < 360; hue += 61)
    for (int saturation : {0, 120, 255})
      for (int lightness : {0, 40, 128, 200, 255})
        for (QColor ground : grounds)
          for (double ratio : {3.0, 4.5, 7.0}) {
            QColor colour = QColor::fromHsl(hue, saturation, lightness);
            EXPECT_EQ(WithContrast(colour, {ground}, ratio), scan(colour, {ground}, ratio))
                << colour.name().toStdString() << " on " << ground.name().toStdString() << " at " << ratio;
            EXPECT_EQ(WithContrast(colour, {ground, Qt::white}, ratio), scan(colour, {ground, Qt::white}, ratio));
          }
}
