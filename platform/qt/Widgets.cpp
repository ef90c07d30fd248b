#include "Widgets.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <algorithm>
#include <climits>
#include <optional>

#include "FocusMark.h"
#include "Hyphenation.h"

namespace {

int PixelSize(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize(); }

QFont Sized(QFont font, int pixels) {
  font.setPixelSize(std::max(1, pixels));
  return font;
}

// The smallest font a caption may shrink to, in pixels.
int LegibleFloor(const QFont& font) {
  int base = PixelSize(font);
  return std::min(base, std::max(8, (base * 6 + 5) / 10));
}

// About 85 % of the font, in pixels: a caption this size still reads at a glance.
int ComfortableSize(const QFont& font) {
  int base = PixelSize(font);
  return std::max(LegibleFloor(font), (base * 85 + 50) / 100);
}

// Qt takes '&' in a caption for a mnemonic: it would hide the character and make a shortcut.
QString WithoutMnemonics(const QString& caption) {
  QString escaped = caption;
  return escaped.replace(QChar('&'), QStringLiteral("&&"));
}

enum class TBreak { Words, Syllables, Anywhere };

// Cuts each paragraph into lines no wider than `width`, greedily, between words. A word wider than the
// rest of its line is broken once at a syllable, with a hyphen, when `how` allows it, or anywhere, as
// often as it takes; failing that it starts a line of its own, whole (and too wide).
std::vector<QString> Wrap(const QString& caption, const QFontMetrics& fm, int width, TBreak how) {
  std::vector<QString> lines;
  auto fits = [&](const QString& s) { return fm.horizontalAdvance(s) <= width; };
  for (const QString& paragraph : caption.split(QChar('\n'))) {
    QString line;
    for (const QString& word : paragraph.split(QChar(' '))) {
      QString joined = line.isEmpty() ? word : line + ' ' + word;
      if (fits(joined)) {
        line = joined;
        continue;
      }
      QString rest = word;
      while (how == TBreak::Syllables && !fits(rest)) {
        QString lead = line.isEmpty() ? QString() : line + ' ';
        std::vector<int> breaks = SyllableBreaks(rest);
        auto cut = std::find_if(breaks.rbegin(), breaks.rend(),
                                [&](int at) { return fits(lead + rest.left(at) + '-'); });
        if (cut != breaks.rend()) {
          lines.push_back(lead + rest.left(*cut) + '-');
          rest = rest.mid(*cut);
          line.clear();
          break;  // once: a word in three pieces no longer reads at a glance
        }
        if (line.isEmpty()) break;  // no syllable fits even a line of its own
        lines.push_back(line);      // the word may break better on a line of its own
        line.clear();
      }
      if (!line.isEmpty()) lines.push_back(line);
      line = rest;
      while (how == TBreak::Anywhere && line.size() > 1 && !fits(line)) {
        int keep = static_cast<int>(line.size()) - 1;
        while (keep > 1 && !fits(line.left(keep))) --keep;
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
    // Not clipped to the box: a line that does not fit shows it rather than losing letters unseen.
    p.drawText(QRect(box.left(), y, box.width(), fm.height()),
               static_cast<int>(horizontal | Qt::AlignVCenter | Qt::TextDontClip), line);
    y += fm.lineSpacing();
  }
}

// Where one character's baseline starts so that its ink lies inside `box`, a pixel clear of its edges
// for the ink's soft rim: centred across by its ink, the capitals' height centred down (so the letters
// of a row share one baseline), moved only as far as a descender or accent needs. Empty when the ink is
// larger than the box.
std::optional<QPoint> GlyphOrigin(const QFontMetrics& fm, const QString& character, QRect box) {
  box.adjust(1, 1, -1, -1);
  QRect ink = fm.tightBoundingRect(character);
  if (ink.width() > box.width() || ink.height() > box.height()) return std::nullopt;
  int x = box.left() + (box.width() - ink.width()) / 2 - ink.left();
  int y = box.top() + (box.height() + fm.capHeight()) / 2;
  return QPoint(x, std::clamp(y, box.top() - ink.top(), box.bottom() - ink.bottom()));
}

void DrawGlyph(QPainter& p, const TCaptionFit& fit, QRect box) {
  QFontMetrics fm(fit.font);
  QString character = fit.lines.front();
  // A glyph that fits no box is never fitted as one; should the box shrink later, centre it as it is.
  QPoint origin = GlyphOrigin(fm, character, box).value_or(box.center());
  p.setFont(fit.font);
  p.drawText(origin, character);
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

// The font, then its narrow cut where the face has one.
std::vector<QFont> Faces(const QFont& font) {
  std::vector<QFont> faces = {font};
  if (QString narrow = NarrowFamily(font); !narrow.isEmpty()) {
    faces.push_back(font);
    faces.back().setFamily(narrow);
  }
  return faces;
}

}  // namespace

TCaptionFit FitCaption(const QString& caption, const QFont& font, QSize box) {
  int base = PixelSize(font);
  int comfortable = ComfortableSize(font);
  int floor = LegibleFloor(font);
  // The window's face first, then its narrow cut, which keeps a long word whole at a readable size.
  std::vector<QFont> faces = Faces(font);
  bool oneWord = !caption.contains(QChar(' ')) && !caption.contains(QChar('\n'));
  auto firstFit = [&](const QFont& face, int top, int bottom, TBreak how, TCaptionFit& fit) {
    // A word's width grows with the font's size: on one line it starts near the size where it fits,
    // not at the top (every size tried is a font to find and load).
    if (how == TBreak::Words && oneWord) {
      int wide = QFontMetrics(face).horizontalAdvance(caption);
      if (wide > box.width()) top = std::min(top, base * box.width() / wide + 1);
    }
    for (int size = top; size >= bottom; --size) {
      QFont f = Sized(face, size);
      QFontMetrics fm(f);
      std::vector<QString> lines = Wrap(caption, fm, box.width(), how);
      if (Fits(lines, fm, box)) {
        fit = {f, lines, true};
        return true;
      }
    }
    return false;
  };
  TCaptionFit fit;
  for (const QFont& face : faces)
    for (TBreak how : {TBreak::Words, TBreak::Syllables})
      if (firstFit(face, base, comfortable, how, fit)) return fit;
  for (int size = comfortable - 1; size >= floor; --size)
    for (const QFont& face : faces)
      for (TBreak how : {TBreak::Words, TBreak::Syllables})
        if (firstFit(face, size, size, how, fit)) return fit;
  QFont f = Sized(faces.back(), floor);
  QFontMetrics fm(f);
  std::vector<QString> lines = Wrap(caption, fm, box.width(), TBreak::Anywhere);
  bool fits = Fits(lines, fm, box);
  return {f, lines, fits};
}

TCaptionFit FitCharacter(const QString& caption, const QFont& font, QSize box, int capHeight) {
  int base = PixelSize(font);
  int top = base * capHeight / std::max(1, QFontMetrics(font).capHeight());
  std::vector<QFont> faces = Faces(font);
  // A wide letter takes the narrow cut before it shrinks: the row keeps one size of letter.
  for (int size = top; size > base; --size)
    for (const QFont& face : faces) {
      QFont f = Sized(face, size);
      if (GlyphOrigin(QFontMetrics(f), caption, QRect(QPoint(), box))) return {f, {caption}, true, true};
    }
  return FitCaption(caption, font, box);
}

// ---- TKeyButton ----

void TKeyButton::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  setText(WithoutMnemonics(caption));  // what the accessibility bridge reads; the drawing is ours
}

// The style's bevel around a key, in pixels: the mark goes inside it, so the key keeps its edges.
constexpr int kBevel = 2;

QRect TKeyButton::InnerRect() const { return rect().adjusted(kBevel, kBevel, -kBevel, -kBevel); }

int TKeyButton::MarkWidth() const { return ::MarkWidth(size(), InnerRect().size()); }

QRect TKeyButton::CaptionBox() const {
  int clear = MarkWidth() + 1;  // and a pixel for the press, which shifts the caption by one
  return InnerRect().adjusted(clear, clear, -clear, -clear);
}

const TCaptionFit& TKeyButton::CaptionFit() {
  QSize box = CaptionBox().size();
  if (fitted_.caption != caption_ || fitted_.font != font() || fitted_.box != box || fitted_.fit.lines.empty()) {
    // A single character reads from across the room, its capitals about half as high as the key.
    TCaptionFit fit = caption_.size() == 1 ? FitCharacter(caption_, font(), box, height() / 2)
                                           : FitCaption(caption_, font(), box);
    fitted_ = {caption_, font(), box, fit};
  }
  return fitted_.fit;
}

void TKeyButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  opt.text.clear();
  opt.state &= ~QStyle::State_HasFocus;  // the style's dotted rectangle is too faint to follow; ours is below
  p.drawControl(QStyle::CE_PushButton, opt);
  const auto* frame = dynamic_cast<const TFrameBox*>(parentWidget());
  if (hasFocus() && !(frame && frame->Band().contains(geometry()))) {
    QColor face = opt.palette.color(QPalette::Button), text = opt.palette.color(QPalette::ButtonText);
    DrawMark(p, InnerRect(), MarkWidth(), MarkColour(opt.palette, {face, text}));
  }
  QRect box = CaptionBox();
  if (opt.state & (QStyle::State_Sunken | QStyle::State_On))
    box.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &opt, this),
                  style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &opt, this));
  p.setPen(opt.palette.color(QPalette::ButtonText));
  p.setClipRect(InnerRect());
  const TCaptionFit& fit = CaptionFit();
  if (fit.glyph)
    DrawGlyph(p, fit, box);
  else
    DrawLines(p, fit, box, Qt::AlignHCenter);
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
  // The style writes the title in the buttons' colour; it stands on the window's ground, so the
  // window's text colour, the one made readable there, is the one to write it in.
  opt.textColor = opt.palette.color(QPalette::WindowText);
  p.drawComplexControl(QStyle::CC_GroupBox, opt);
}

namespace {
// The band's face: a widget as big as the band, above the keys, that paints only the band itself.
class TBandFace : public QWidget {
 public:
  explicit TBandFace(TFrameBox* frame) : QWidget(frame), frame_(frame) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QRect inner = rect().adjusted(kBevel, kBevel, -kBevel, -kBevel);  // inside the keys' bevels, as on a key
    QPalette keys = frame_->palette();
    QColor face = keys.color(QPalette::Button), text = keys.color(QPalette::ButtonText);
    DrawMark(p, inner, frame_->BandWidth(), MarkColour(keys, {face, text}));
  }

 private:
  TFrameBox* frame_;
};
}  // namespace

int TFrameBox::BandWidth() const {
  QRect inner = band_.adjusted(kBevel, kBevel, -kBevel, -kBevel);
  return ::MarkWidth(band_.size(), inner.size());
}

void TFrameBox::SetBand(const QRect& band) {
  if (band == band_) return;
  QRect old = band_;
  band_ = band.isValid() ? band : QRect();
  if (!bandFace_) bandFace_ = new TBandFace(this);
  bandFace_->setVisible(!band_.isEmpty());
  if (!band_.isEmpty()) {
    bandFace_->setGeometry(band_);
    bandFace_->raise();
    bandFace_->update();
  }
  // The keys under the old band and the new one draw their own mark again, or stop drawing it.
  for (QObject* child : children())
    if (auto* key = dynamic_cast<QWidget*>(child); key && key != bandFace_)
      if (key->geometry().intersects(old) || key->geometry().intersects(band_)) key->update();
}

// ---- TWrappingLabel ----

QSize TWrappingLabel::Room() const {
  const QWidget* parent = parentWidget();
  if (!parent) return QSize(INT_MAX / 4, INT_MAX / 4);
  int margin = std::max(2, PixelSize(font()) / 2);
  return QSize(std::max(1, parent->width() - x() - margin), std::max(1, parent->height() - y() - margin));
}

TCaptionFit TWrappingLabel::Fit(const QString& caption) const {
  QSize room = Room();
  if (lastFit_ && lastFit_->caption == caption && lastFit_->room == room && lastFit_->font == font())
    return lastFit_->fit;
  // Lines break where they must, inside a word if need be, before the font gets any smaller.
  QFont f = font();
  for (int size = PixelSize(f), floor = LegibleFloor(f);; --size) {
    f = Sized(f, size);
    QFontMetrics fm(f);
    std::vector<QString> lines = Wrap(caption, fm, room.width(), TBreak::Anywhere);
    bool fits = Fits(lines, fm, room);
    if (fits || size <= floor) {
      lastFit_ = TLastFit{caption, font(), room, {f, lines, fits}};
      return lastFit_->fit;
    }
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
  if (!hasFocus()) return;
  // The current item carries the mark; with none, the place of the first item does, as a key would.
  QListWidgetItem* item = currentItem();
  QRect box = item ? visualItemRect(item) : QRect(0, 0, viewport()->width(), itemHeight);
  bool selected = item && item->isSelected();
  QColor back = palette().color(selected ? QPalette::Highlight : QPalette::Base);
  QColor text = palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
  QPainter p(viewport());
  DrawMark(p, box, MarkWidth(box.size()), MarkColour(palette(), {back, text}));
}

int TWordList::MarkWidth(QSize item) const { return ::MarkWidth(item, item); }

void TWordList::focusInEvent(QFocusEvent* event) {
  QListWidget::focusInEvent(event);
  viewport()->update();
}

void TWordList::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  viewport()->update();
}

// ---- TTextEdit ----

// Scrolling copies the viewport's pixels, the mark's edges with them: an edge would slide into the text
// and the one scrolled away would stay blank. With the mark shown, a scroll draws the viewport again.
TTextEdit::TTextEdit() {
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
    if (dy != 0 && hasFocus()) viewport()->update();
  });
}

int TTextEdit::MarkWidth() const { return ::MarkWidth(size(), viewport()->size()); }

void TTextEdit::paintEvent(QPaintEvent* event) {
  QPlainTextEdit::paintEvent(event);
  if (!hasFocus()) return;
  QPainter p(viewport());
  QColor colour = MarkColour(palette(), {palette().color(QPalette::Base), palette().color(QPalette::Text)});
  DrawMark(p, viewport()->rect(), MarkWidth(), colour);
}

void TTextEdit::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  viewport()->update();
}

void TTextEdit::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  viewport()->update();
}
