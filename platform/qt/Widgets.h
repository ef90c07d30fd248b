// The Qt widgets that need drawing of their own so that what they show is whole and exact:
// captions that wrap, break or shrink to fit their key, frame titles that fit above the frame's first
// control, a label that wraps inside its window, and the focus mark (FocusMark.h) on the keys, the word
// list and the editor.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <optional>
#include <vector>

// How a caption is laid out in a box: the font and the lines (the caption's own text cut into lines; a
// line that ends inside a word gets a hyphen).
struct TCaptionFit {
  QFont font;
  std::vector<QString> lines;
  bool fits = true;  // false: even the smallest font on several lines does not fit; the rest runs over
  bool glyph = false;  // one character, placed by its ink (FitCharacter) rather than as a line of text
};

// How the caption is made to fit `box`, the first way that does:
//   1. the font from `font` down to a comfortable size, on lines broken between words;
//   2. the same sizes, a word too wide for its line broken once at a syllable, with a hyphen;
//   3. both again in the face's narrow cut, if there is one;
//   4. smaller sizes down to a legible floor, in either cut, the same ways;
//   5. the floor in the narrowest cut, broken anywhere.
TCaptionFit FitCaption(const QString& caption, const QFont& font, QSize box);

// A caption of one character, to be read from across the room: the size whose capitals are `capHeight`
// pixels high, in the face or its narrow cut, or the largest below it whose ink fits `box`; where none
// larger than `font` fits, FitCaption's way.
TCaptionFit FitCharacter(const QString& caption, const QFont& font, QSize box, int capHeight);

class TKeyButton : public QPushButton {
 public:
  void SetCaption(const QString& caption);
  QString Caption() const { return caption_; }
  QRect InnerRect() const;    // inside the bevel: where the focus mark goes
  int MarkWidth() const;
  QRect CaptionBox() const;   // where the caption may be drawn: inside the focus mark, clear of it
  const TCaptionFit& CaptionFit();  // how the caption is drawn: its font and lines

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString caption_;
  // The last fit, kept: a key repaints far more often than its caption, font or size change.
  struct {
    QString caption;
    QFont font;
    QSize box;
    TCaptionFit fit;
  } fitted_;
};

class TFrameBox : public QGroupBox {
 public:
  void SetCaption(const QString& caption);
  QString Caption() const { return caption_; }
  // The band marked around some of the keys (the scanned row), drawn over them as the focus mark is
  // drawn on one key; an empty rectangle: none. A key inside it draws no focus mark of its own.
  void SetBand(const QRect& band);
  QRect Band() const { return band_; }
  int BandWidth() const;
  // The title's font: the frame's own, made smaller where the title would reach the first control
  // inside the frame or pass its sides.
  QFont TitleFont() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString caption_;
  QRect band_;
  QWidget* bandFace_ = nullptr;  // drawn above the keys, letting the pointer through
};

class TWrappingLabel : public QLabel {
 public:
  // The size the caption takes, wrapped to stay inside the window, with the font that lets it fit.
  QSize Measure(const QString& caption) const;
  TCaptionFit Fit(const QString& caption) const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QSize Room() const;  // from the label's place to the window's right and bottom edges
  // The last fit and what it was made for: measuring a caption and painting it ask for the same fit.
  struct TLastFit {
    QString caption;
    QFont font;
    QSize room;
    TCaptionFit fit;
  };
  mutable std::optional<TLastFit> lastFit_;
};

class TWordList : public QListWidget {
 public:
  int itemHeight = 16;
  int MarkWidth(QSize item) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

// The editor's face: Qt's plain-text editor with the focus mark along the inside of its frame.
class TTextEdit : public QPlainTextEdit {
 public:
  TTextEdit();
  int MarkWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};
