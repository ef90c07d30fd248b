#include "QtPeers.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextCursor>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <climits>
#include <memory>

#include "Ansi.h"

#include "ControlOf.h"
#include "EditorFace.h"
#include "FocusAnnouncer.h"
#include "Forms.h"
#include "Readable.h"
#include "Widgets.h"

namespace {
int PixelHeight(const TFont& font) { return font.Height < 0 ? -font.Height : font.Height; }

constexpr std::size_t kLongRun = 2000;

std::size_t LongestUnbrokenRun(const AnsiString& text) {
  std::size_t longest = 0, run = 0;
  for (char c : text) {
    bool gap = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    run = gap ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}
}  // namespace

TQtPeer::TQtPeer(TControl* control, QWidget* widget) : control_(control), widget_(widget) {
  MarkControl(widget_, control);
  widget_->setFocusPolicy(Qt::NoFocus);  // only the layer moves the focus
}

TQtPeer::~TQtPeer() {
  if (widget_) MarkControl(widget_, nullptr);
  delete widget_.data();
}

void TQtPeer::SetParent(TPeer* parent) {
  auto* qtParent = static_cast<TQtPeer*>(parent);
  widget_->setParent(qtParent ? qtParent->Widget() : nullptr);
}

void TQtPeer::SetBounds(int left, int top, int width, int height) {
  widget_->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void TQtPeer::SetVisible(bool visible) {
  if (widget_->parentWidget()) widget_->setVisible(visible);  // a parentless widget would become a window
}

void TQtPeer::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }

void TQtPeer::SetFont(const TFont& font) {
  // The family Qt is to use for the name, its substitute where it has one: asked for a family it
  // lacks, Qt first has fontconfig sort every installed font for it, once per script and style,
  // half a millisecond each at start-up, and ends on the same face.
  QFont f(QFont::substitute(QString::fromLatin1(font.Name.c_str())));
  f.setPixelSize(std::max(1, PixelHeight(font)));
  widget_->setFont(f);
}

void TQtPeer::TakeFocus() { widget_->setFocus(Qt::TabFocusReason); }

void TQtPeer::DropFocus() {
  if (widget_->hasFocus()) widget_->clearFocus();
  if (QWidget* window = widget_->window(); window && window != widget_) window->setFocus(Qt::OtherFocusReason);
}

void TQtPeer::SetAccessibleName(const AnsiString& name) { widget_->setAccessibleName(FromAnsi(name)); }

void TQtPeer::SetAccessibleDescription(const AnsiString& description) {
  widget_->setAccessibleDescription(FromAnsi(description));
}

namespace {

// Draws the selection of a widget without Qt's focus as it is drawn with it.
void KeepSelectionVisible(QWidget* widget) {
  QPalette palette = widget->palette();
  for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  widget->setPalette(palette);
}

class TCaptionPeer : public TQtPeer {  // buttons and frames: the caption is all they show
 public:
  using TQtPeer::TQtPeer;
  void SetCaption(const AnsiString& caption) override {
    if (auto* button = dynamic_cast<TKeyButton*>(widget_.data())) button->SetCaption(FromAnsi(caption));
    if (auto* box = dynamic_cast<TFrameBox*>(widget_.data())) box->SetCaption(FromAnsi(caption));
  }
  void SetBand(int left, int top, int width, int height) override {
    if (auto* box = dynamic_cast<TFrameBox*>(widget_.data())) box->SetBand(QRect(left, top, width, height));
  }
  // A child shown on a frame on screen asks the display where the pointer is (Qt's enter and leave
  // events for it): a round trip per key. Shown with their frame, the frame asks once.
  void HoldChildren(bool held) override {
    if (held && widget_->isVisible()) {
      widget_->hide();
      heldOff_ = true;
    } else if (!held && heldOff_) {
      widget_->show();
      heldOff_ = false;
    }
  }

 private:
  bool heldOff_ = false;
};

class TLabelPeer : public TQtPeer {
 public:
  TLabelPeer(TControl* control) : TQtPeer(control, new TWrappingLabel) {
    Label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label()->setTextFormat(Qt::PlainText);  // a caption that looks like markup is still just text
  }
  TWrappingLabel* Label() const { return static_cast<TWrappingLabel*>(widget_.data()); }
  void SetCaption(const AnsiString& caption) override { Label()->setText(FromAnsi(caption)); }
  bool MeasureCaption(const AnsiString& caption, int& width, int& height) override {
    QSize size = Label()->Measure(FromAnsi(caption));
    width = size.width();
    height = size.height();
    return true;
  }
};

class TMemoPeer : public TQtPeer {
 public:
  TMemoPeer(TControl* control) : TQtPeer(control, new TTextEdit) {
    Edit()->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Edit()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // an editor has none until asked
    Edit()->setUndoRedoEnabled(false);
    Edit()->setContextMenuPolicy(Qt::NoContextMenu);
    KeepSelectionVisible(Edit());  // the current word stays highlighted while the keyboard has the focus
  }
  QPlainTextEdit* Edit() const { return static_cast<QPlainTextEdit*>(widget_.data()); }

  void SetReadOnly(bool readOnly) override {
    Edit()->setReadOnly(readOnly);
    // A read-only editor shows its caret only when it may be moved by keyboard.
    Edit()->setTextInteractionFlags(readOnly ? Qt::TextSelectableByKeyboard : Qt::TextEditorInteraction);
  }
  void SetVerticalScrollBar(bool shown) override {
    Edit()->setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  }
  void SetText(const AnsiString& text) override {
    // Qt's word wrapping takes time that grows with the square of an unbroken run's length (a minute
    // for a million letters); such a text wraps anywhere instead, in linear time.
    bool longRun = LongestUnbrokenRun(text) > kLongRun;
    Edit()->setWordWrapMode(longRun ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    face_.SetText(text);
  }
  void ReplaceText(int start, int length, const AnsiString& text) override {
    // Qt tells a reader only how much a change removed; the announcer fills in what.
    if (length > 0) Announcer().NoteRemovedText(Edit(), ToEditorFace(face_.Bytes(start, length)));
    // The widget's cursor is carried along by the edit; a reader hears of it once the layer has set
    // the selection the edit ends with.
    Announcer().HoldCaret(Edit());
    face_.Replace(start, length, text);
  }
  void SetSelection(int start, int length) override {
    QTextCursor cursor(Edit()->document());
    cursor.setPosition(face_.ToQt(start));
    cursor.setPosition(face_.ToQt(start + length), QTextCursor::KeepAnchor);
    Edit()->setTextCursor(cursor);  // also scrolls the caret into view
    Announcer().ReleaseCaret(Edit());
  }
  int PlaceAt(QWidget* target, QPoint pos) override {
    QPoint inViewport = Edit()->viewport()->mapFromGlobal(target->mapToGlobal(pos));
    return face_.ToByte(Edit()->cursorForPosition(inViewport).position());
  }
  bool MoveCaret(WORD key, int& caret) override {
    if (!Edit()->isVisible()) return false;  // no laid-out lines to follow
    QTextCursor cursor(Edit()->document());
    cursor.setPosition(face_.ToQt(caret));
    int lines = std::max(1, Edit()->viewport()->height() / std::max(1, QFontMetrics(Edit()->font()).lineSpacing()));
    switch (key) {
      case VK_LEFT: cursor.movePosition(QTextCursor::Left); break;
      case VK_RIGHT: cursor.movePosition(QTextCursor::Right); break;
      case VK_UP: cursor.movePosition(QTextCursor::Up); break;
      case VK_DOWN: cursor.movePosition(QTextCursor::Down); break;
      case VK_HOME: cursor.movePosition(QTextCursor::StartOfLine); break;
      case VK_END: cursor.movePosition(QTextCursor::EndOfLine); break;
      case VK_PRIOR: cursor.movePosition(QTextCursor::Up, QTextCursor::MoveAnchor, lines); break;
      case VK_NEXT: cursor.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, lines); break;
      default: caret = -1; return true;
    }
    caret = face_.ToByte(cursor.position());
    return true;
  }

 private:
  TEditorFace face_{Edit()->document()};
};

class TListPeer : public TQtPeer {
 public:
  TListPeer(TControl* control) : TQtPeer(control, new TWordList) {
    List()->setSelectionMode(QAbstractItemView::SingleSelection);
    List()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    KeepSelectionVisible(List());
  }
  TWordList* List() const { return static_cast<TWordList*>(widget_.data()); }

  // A refill keeps the rows it can and renames them, so the list never passes through empty (its
  // scroll bar would hide and show again) and no row is made anew that need not be.
  void SetItems(const std::vector<AnsiString>& items) override {
    QListWidget* list = List();
    if (items.empty()) {
      list->clear();
      return;
    }
    list->clearSelection();
    list->setCurrentRow(-1);
    int keep = std::min(list->count(), static_cast<int>(items.size()));
    if (list->count() > keep) list->model()->removeRows(keep, list->count() - keep);
    for (int i = 0; i < keep; ++i) {
      QString text = FromAnsi(items[static_cast<std::size_t>(i)]);
      if (list->item(i)->text() != text) list->item(i)->setText(text);
    }
    for (std::size_t i = static_cast<std::size_t>(keep); i < items.size(); ++i) AddItem(items[i]);
  }
  void AddItem(const AnsiString& item) override {
    auto* row = new QListWidgetItem(FromAnsi(item));
    row->setSizeHint(QSize(0, List()->itemHeight));
    List()->addItem(row);
  }
  void SetItemIndex(int index) override {
    if (index < 0) {
      List()->clearSelection();
      List()->setCurrentRow(-1);
    } else {
      List()->setCurrentRow(index);
    }
  }
  void SetItemHeight(int height) override { List()->itemHeight = height; }
  int PlaceAt(QWidget* target, QPoint pos) override {
    return List()->indexAt(List()->viewport()->mapFromGlobal(target->mapToGlobal(pos))).row();
  }
  int VisibleItems() override { return List()->viewport()->height() / std::max(1, List()->itemHeight); }
};

// Tells a sizeable form its new size once the window manager has stopped changing it: a drag sends a
// resize for every step, and the form lays itself out once per size it is left at.
class TResizeWatch : public QObject {
 public:
  TResizeWatch(QWidget* window, TForm* form) : QObject(window), window_(window), form_(form) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettle);
    QObject::connect(&settle_, &QTimer::timeout, this, [this] { form_->Resized(window_->width(), window_->height()); });
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Resize) settle_.start();
    return false;
  }

 private:
  static constexpr int kSettle = 150;  // ms without a resize: the size a maximise or a drag ends at
  QWidget* window_;
  TForm* form_;
  QTimer settle_;
};

class TFormPeer : public TQtPeer {
 public:
  TFormPeer(TControl* control) : TQtPeer(control, new QWidget) {
    widget_->setAttribute(Qt::WA_KeyboardFocusChange);  // draw the focus rectangle
    widget_->setAutoFillBackground(true);
  }
  void SetCaption(const AnsiString& caption) override { widget_->setWindowTitle(FromAnsi(caption)); }
  // The form takes the size the window manager gave it back through here: a window left where the
  // manager put it (maximised) is not moved again, nor resized to the size it has.
  void SetBounds(int left, int top, int width, int height) override {
    if (QPoint(left, top) != placed_) widget_->move(left, top);
    placed_ = QPoint(left, top);
    if (QSize(width, height) != widget_->size()) widget_->resize(width, height);
  }
  void SetVisible(bool visible) override {}  // a window shows through Show
  void DropFocus() override { widget_->setFocus(Qt::OtherFocusReason); }
  void Show() override {
    auto* form = static_cast<TForm*>(control_);
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (form->Minimizable()) flags |= Qt::WindowMinimizeButtonHint;
    if (form->BorderStyle() == TBorderStyle::bsSingle) {
      flags |= Qt::MSWindowsFixedSizeDialogHint;
      widget_->setFixedSize(form->Width(), form->Height());
    } else {
      flags |= Qt::WindowMaximizeButtonHint;
      widget_->setMinimumSize(form->MinimumWidth(), form->MinimumHeight());
      if (!resizeWatch_) resizeWatch_ = new TResizeWatch(widget_, form);
    }
    widget_->setWindowFlags(flags);
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(form->Color())));
    widget_->setPalette(palette);
    MakeReadable(widget_);
    widget_->move(OnScreen(QPoint(form->Left(), form->Top())));
    widget_->show();
    if (QGuiApplication::platformName() != "offscreen") widget_->raise();
    widget_->activateWindow();
  }
  void Close() override { widget_->close(); }

 private:
  // The window's place at `wanted`, moved as little as keeps it whole on the screen it opens on (at
  // any scale, the screen's size and the window's are in the same units). A window larger than the
  // screen keeps its top left corner on it, and says so once it has started; the offscreen platform's
  // screen is a stand-in, never too small for anyone.
  QPoint OnScreen(QPoint wanted) {
    QScreen* screen = QGuiApplication::screenAt(wanted);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen || QGuiApplication::platformName() == "offscreen") return wanted;
    QRect room = screen->availableGeometry();
    QSize size = widget_->frameGeometry().size();
    auto fit = [](int at, int low, int length, int roomLength) {
      return std::max(low, std::min(at, low + roomLength - length));
    };
    if (size.width() > room.width() || size.height() > room.height())
      SayOnceStarted(Ansi("Окно программы больше экрана: видно ") + Share(room.width(), size.width()) +
                     Ansi(" % его ширины и ") + Share(room.height(), size.height()) +
                     Ansi(" % высоты. Уменьшите масштаб экрана."));
    return QPoint(fit(wanted.x(), room.left(), size.width(), room.width()),
                  fit(wanted.y(), room.top(), size.height(), room.height()));
  }
  QPoint placed_{INT_MIN, INT_MIN};     // the place last asked for
  TResizeWatch* resizeWatch_ = nullptr;  // a sizeable form's; the window owns it
  static AnsiString Share(int room, int length) { return std::to_string(std::min(100, room * 100 / length)); }
  // Shown in the error box once the window has first become active and its start-up has run.
  void SayOnceStarted(AnsiString message) {
    auto told = std::make_shared<QMetaObject::Connection>();
    *told = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, widget_, [this, told, message](QWindow* w) {
      if (!w || w != widget_->windowHandle()) return;
      QObject::disconnect(*told);
      QTimer::singleShot(0, widget_, [message] { Application->ShowException(Exception(message)); });
    });
  }
};

}  // namespace

std::unique_ptr<TPeer> CreateQtPeer(TControl* control, TControlKind kind) {
  switch (kind) {
    case TControlKind::Form: return std::make_unique<TFormPeer>(control);
    case TControlKind::Button: {
      auto* button = new TKeyButton;
      button->setAutoDefault(false);
      return std::make_unique<TCaptionPeer>(control, button);
    }
    case TControlKind::GroupBox: return std::make_unique<TCaptionPeer>(control, new TFrameBox);
    case TControlKind::Label: return std::make_unique<TLabelPeer>(control);
    case TControlKind::Memo: return std::make_unique<TMemoPeer>(control);
    case TControlKind::ListBox: return std::make_unique<TListPeer>(control);
  }
  return std::make_unique<TPeer>();
}
