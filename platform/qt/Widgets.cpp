#include "Widgets.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <algorithm>
#include <climits>

namespace {

int PixelSize(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize(); }

QFont Sized(QFont font, int pixels) {
  font.setPixelSize(std::max(1, pixels));
  return font;
}

// Cuts each paragraph into lines no wider than `width`, greedily, between words; a word wider than a
// line is cut anywhere when `anywhere`, else left whole (and too wide).
std::vector<QString> Wrap(const QString& caption, const QFontMetrics& fm, int width, bool anywhere) {
  std::vector<QString> lines;
  for (const QString& paragraph : caption.split(QChar('\n'))) {
    QString line;
    for (const QString& word : paragraph.split(QChar(' '))) {
      QString joined = line.isEmpty() ? word : line + ' ' + word;
      if (line.isEmpty() || fm.horizontalAdvance(joined) <= width) {
        line = joined;
      } else {
        lines.push_back(line);
        line = word;
      }
      while (anywhere && line.size() > 1 && fm.horizontalAdvance(line) > width) {
        int keep = static_cast<int>(line.size()) - 1;
        while (keep > 1 && fm.horizontalAdvance(line.left(keep)) > width) --keep;
        lines.push_back(line.left(keep));
        line = line.mid(keep);
      }
    }
    lines.push_back(line);
  }
  return lines;
}

bool Fits(const std::vector<QString>& lines, const QFontMetrics& fm, QSize box) {
  if (static_cast<int>(lines.size()) * fm.lineSpacing() - fm.leading() > box.height()) return false;
  return std::all_of(lines.begin(), lines.end(), [&](const QString& l) { return fm.horizontalAdvance(l) <= box.width(); });
}

void DrawLines(QPainter& p, const TCaptionFit& fit, QRect box, Qt::Alignment horizontal) {
  QFontMetrics fm(fit.font);
  int height = static_cast<int>(fit.lines.size()) * fm.lineSpacing() - fm.leading();
  int y = horizontal & Qt::AlignHCenter ? box.top() + (box.height() - height) / 2 : box.top();
  p.setFont(fit.font);
  for (const QString& line : fit.lines) {
    p.drawText(QRect(box.left(), y, box.width(), fm.height()), static_cast<int>(horizontal | Qt::AlignVCenter), line);
    y += fm.lineSpacing();
  }
}

// The narrow cut of the font's face ("Liberation Sans Narrow"), or empty when there is none. Asked of
// the font database once per face: the question goes through fontconfig and is slow.
QString NarrowFamily(const QFont& font) {
  static QHash<QString, QString> known;
  QString family = QFontInfo(font).family();
  auto found = known.find(family);
  if (found == known.end()) {
    QString narrow = family + " Narrow";
    found = known.insert(family, QFontDatabase::hasFamily(narrow) ? narrow : QString());
  }
  return *found;
}

}  // namespace

int LegibleFloor(const QFont& font) {
  int base = PixelSize(font);
  return std::min(base, std::max(8, (base * 6 + 5) / 10));
}

TCaptionFit FitCaption(const QString& caption, const QFont& font, QSize box) {
  int base = PixelSize(font);
  int floor = LegibleFloor(font);
  // The window's face first, then its narrow cut, which keeps a long word whole at a readable size.
  std::vector<QFont> faces = {font};
  if (QString narrow = NarrowFamily(font); !narrow.isEmpty()) {
    faces.push_back(font);
    faces.back().setFamily(narrow);
  }
  bool oneWord = !caption.contains(QChar(' ')) && !caption.contains(QChar('\n'));
  for (const QFont& face : faces) {
    // A word's width grows with the font's size: start near the size where it fits, not at the top
    // (every size tried is a font to find and load).
    int start = base;
    if (int wide = QFontMetrics(face).horizontalAdvance(caption); oneWord && wide > box.width())
      start = std::clamp(base * box.width() / wide + 1, floor, base);
    for (int size = start; size >= floor; --size) {
      QFont f = Sized(face, size);
      QFontMetrics fm(f);
      std::vector<QString> lines = Wrap(caption, fm, box.width(), false);
      if (Fits(lines, fm, box)) return {f, lines, true};
    }
  }
  QFont f = Sized(faces.back(), floor);
  QFontMetrics fm(f);
  std::vector<QString> lines = Wrap(caption, fm, box.width(), true);
  bool fits = Fits(lines, fm, box);
  return {f, lines, fits};
}

QString WithoutMnemonics(const QString& caption) {
  QString escaped = caption;
  return escaped.replace(QChar('&'), QStringLiteral("&&"));
}

// ---- TKeyButton ----

void TKeyButton::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  setText(WithoutMnemonics(caption));  // what the accessibility bridge reads; the drawing is ours
}

QRect TKeyButton::CaptionBox() const {
  QStyleOptionButton opt;
  initStyleOption(&opt);
  return style()->subElementRect(QStyle::SE_PushButtonFocusRect, &opt, this).adjusted(1, 1, -1, -1);
}

void TKeyButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  opt.text.clear();
  p.drawControl(QStyle::CE_PushButton, opt);  // the bevel and the focus rectangle
  QRect box = CaptionBox();
  if (opt.state & (QStyle::State_Sunken | QStyle::State_On))
    box.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &opt, this),
                  style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &opt, this));
  p.setPen(opt.palette.color(QPalette::ButtonText));
  p.setClipRect(rect().adjusted(2, 2, -2, -2));
  if (fitted_.caption != caption_ || fitted_.font != font() || fitted_.box != box.size() || fitted_.fit.lines.empty())
    fitted_ = {caption_, font(), box.size(), FitCaption(caption_, font(), box.size())};
  DrawLines(p, fitted_.fit, box, Qt::AlignHCenter);
}

// ---- TFrameBox ----

void TFrameBox::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  setTitle(WithoutMnemonics(caption));
}

QFont TFrameBox::TitleFont() const {
  int top = INT_MAX;  // the title must end above the first control inside the frame
  for (const QObject* child : children())
    if (child->isWidgetType()) top = std::min(top, static_cast<const QWidget*>(child)->y());
  int room = width() - 2 * 8 - 4;  // the style's margin on either side of the title
  QFont f = font();
  for (int size = PixelSize(f), floor = LegibleFloor(f); size >= floor; --size) {
    f = Sized(f, size);
    QFontMetrics fm(f);
    if (fm.height() <= top && fm.horizontalAdvance(caption_ + ' ') <= room) break;
  }
  return f;
}

void TFrameBox::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionGroupBox opt;
  initStyleOption(&opt);
  QFont f = TitleFont();
  p.setFont(f);
  opt.fontMetrics = QFontMetrics(f);
  p.drawComplexControl(QStyle::CC_GroupBox, opt);
}

// ---- TWrappingLabel ----

QSize TWrappingLabel::Room() const {
  const QWidget* parent = parentWidget();
  if (!parent) return QSize(INT_MAX / 4, INT_MAX / 4);
  int margin = std::max(2, PixelSize(font()) / 2);
  return QSize(std::max(1, parent->width() - x() - margin), std::max(1, parent->height() - y() - margin));
}

TCaptionFit TWrappingLabel::Fit(const QString& caption) const {
  // Lines break where they must, inside a word if need be, before the font gets any smaller.
  QSize room = Room();
  QFont f = font();
  for (int size = PixelSize(f), floor = LegibleFloor(f);; --size) {
    f = Sized(f, size);
    QFontMetrics fm(f);
    std::vector<QString> lines = Wrap(caption, fm, room.width(), true);
    bool fits = Fits(lines, fm, room);
    if (fits || size <= floor) return {f, lines, fits};
  }
}

QSize TWrappingLabel::Measure(const QString& caption) const {
  TCaptionFit fit = Fit(caption);
  QFontMetrics fm(fit.font);
  int width = 0;
  for (const QString& line : fit.lines) width = std::max(width, fm.horizontalAdvance(line));
  return QSize(width, static_cast<int>(fit.lines.size()) * fm.lineSpacing() - fm.leading());
}

void TWrappingLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  DrawLines(p, Fit(text()), rect(), Qt::AlignLeft);
}

// ---- TWordList ----

void TWordList::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  if (!hasFocus() || currentRow() >= 0) return;
  // Nothing current to draw the focus on: mark the place of the first item, as a focused key is marked.
  QPainter p(viewport());
  QStyleOptionFocusRect o;
  o.initFrom(this);
  o.rect = QRect(0, 0, viewport()->width(), itemHeight);
  o.backgroundColor = palette().color(QPalette::Base);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
}

void TWordList::focusInEvent(QFocusEvent* event) {
  QListWidget::focusInEvent(event);
  viewport()->update();
}

void TWordList::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  viewport()->update();
}
