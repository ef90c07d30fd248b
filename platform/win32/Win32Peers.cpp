/*
 * Gives the layer's controls native windows and carries the layer's calls over to them.
 * CreateWin32Peer picks a peer class by the control's kind; the base constructor creates the
 * window and stores the peer's address in the window's user data, where PeerOf finds it when a
 * message arrives. The window procedures use that to send drawing and colour requests back to the
 * right peer. RegisterWin32Classes must run before form or frame peers are made, and
 * SetParkingWindow before any child peer, since a child window cannot be created without a parent.
 */
#include "Win32Peers.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage16.h"
#include "Forms.h"

namespace {
const wchar_t kFrameClass[] = L"FivekeysFrame";
const wchar_t kFormClass[] = L"FivekeysForm";
// Parent of the child windows whose control has no parent: they are created under it, and
// SetParent(nullptr) brings them back to it.
HWND parking = nullptr;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// The layer keeps red in the high byte and COLORREF keeps it in the low one: 0x112233 becomes
// 0x332211.
COLORREF FromRgb(int rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  int ppi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return ppi > 0 ? ppi : 96;
}

// The form's colour as a brush, made again when the colour changes.
HBRUSH FormBrush(const TForm* form) {
  // One brush is shared by all callers, and asking for another colour deletes the one handed out
  // before. Use the result at once; do not keep or delete it.
  static HBRUSH brush = nullptr;
  static int colour = -1;
  int wanted = form ? form->Color() : 0xF0F0F0;
  if (!brush || colour != wanted) {
    if (brush) DeleteObject(brush);
    brush = CreateSolidBrush(FromRgb(wanted));
    colour = wanted;
  }
  return brush;
}

// The band grows inwards from the edges of box. The strips overlap at the corners, which does not
// show because they share one solid colour.
void FillBand(HDC dc, RECT box, int width, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  RECT strips[] = {{box.left, box.top, box.right, box.top + width},
                   {box.left, box.bottom - width, box.right, box.bottom},
                   {box.left, box.top, box.left + width, box.bottom},
                   {box.right - width, box.top, box.right, box.bottom}};
  for (const RECT& strip : strips) FillRect(dc, &strip, brush);
  DeleteObject(brush);
}

// What every window of ours that holds controls answers for them: the keys' drawing, the labels' and
// read-only editor's ground.
bool AnswerForChildren(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (TWin32Peer* peer = PeerOf(item->hwndItem)) peer->Draw(*item);
      result = TRUE;
      return true;
    }
    // Windows sends this message for read-only and disabled edit controls as well as for static
    // ones. Without the Memo case a read-only editor would take on the form's colour.
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      TWin32Peer* peer = PeerOf(reinterpret_cast<HWND>(lParam));
      if (peer && peer->Control()->Kind() == TControlKind::Memo) {  // read-only, it stays an editor
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        return true;
      }
      const TFont* font = peer ? &peer->Control()->Font() : nullptr;
      // A font colour of 0 selects the system's window text colour rather than plain black.
      SetTextColor(dc, font && font->Color ? FromRgb(font->Color) : GetSysColor(COLOR_WINDOWTEXT));
      SetBkMode(dc, TRANSPARENT);
      TForm* form = peer ? peer->Control()->Form() : nullptr;
      result = reinterpret_cast<LRESULT>(FormBrush(form));
      return true;
    }
    default: return false;
  }
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (AnswerForChildren(window, message, wParam, lParam, result)) return result;
  if (message == WM_ERASEBKGND) return 1;  // WM_PAINT fills it all
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // TFramePeer::Draw takes only the device context from this structure and asks the window for
    // its rectangle, so the other fields may stay zero.
    if (TWin32Peer* peer = PeerOf(window)) peer->Draw(DRAWITEMSTRUCT{0, 0, 0, 0, 0, window, dc, {}, 0});
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Where a Russian word may break with a hyphen: the rule the Qt backend's keys follow (a break after a
// vowel before a consonant and a vowel, or between two consonants, with a vowel on either side; never
// before ь, ъ or й), on the UTF-16 of a caption.
bool IsVowel(wchar_t c) { return std::wstring_view(L"аеёиоуыэюяАЕЁИОУЫЭЮЯ").find(c) != std::wstring_view::npos; }
bool ClosesSyllable(wchar_t c) { return std::wstring_view(L"ьъйЬЪЙ").find(c) != std::wstring_view::npos; }
// ё and Ё lie outside both ranges, but they are vowels and so lose nothing by it. Letters of other
// alphabets are neither vowels nor consonants here, so a Latin caption gets no syllable breaks.
bool IsConsonant(wchar_t c) {
  bool cyrillic = (c >= L'а' && c <= L'я') || (c >= L'А' && c <= L'Я');
  return cyrillic && !IsVowel(c) && !ClosesSyllable(c);
}

// Returns, in rising order, the indexes where the second part of the word would begin. "Молоко"
// gives 2 and 4 (Мо-локо, Моло-ко), "Громко" gives 4 (Гром-ко). At least two characters stay on
// either side, which also keeps word[i + 1] inside the word.
std::vector<std::size_t> SyllableBreaks(const std::wstring& word) {
  std::vector<std::size_t> breaks;
  auto hasVowel = [&](std::size_t from, std::size_t to) {
    return std::any_of(word.begin() + static_cast<long>(from), word.begin() + static_cast<long>(to), IsVowel);
  };
  for (std::size_t i = 2; i + 2 <= word.size(); ++i) {
    if (!hasVowel(0, i) || !hasVowel(i, word.size())) continue;
    wchar_t before = word[i - 1], after = word[i];
    // A part may also end in ь, ъ or й before a consonant and a vowel: "Письмо" breaks at 4, as
    // Пись-мо.
    bool afterVowel = (IsVowel(before) || ClosesSyllable(before)) && IsConsonant(after) && IsVowel(word[i + 1]);
    if (afterVowel || (IsConsonant(before) && IsConsonant(after))) breaks.push_back(i);
  }
  return breaks;
}

// The layer's focus, not the system's, says which key is marked.
bool HasLayerFocus(const TControl* control) { return control->Focused(); }

// ---- The peers ----

class TButtonPeer : public TWin32Peer {
 public:
  // BS_OWNERDRAW makes the button send WM_DRAWITEM to its parent, whose window procedure hands it
  // back to Draw through AnswerForChildren.
  explicit TButtonPeer(TControl* control) : TWin32Peer(control, L"BUTTON", BS_OWNERDRAW, 0) {}
  void Draw(const DRAWITEMSTRUCT& item) override {
    HDC dc = item.hDC;
    RECT box = item.rcItem;
    bool pressed = item.itemState & ODS_SELECTED;
    DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    RECT inner = box;
    InflateRect(&inner, -2, -2);
    DrawCaption(dc, inner);
    if (HasLayerFocus(control_) && !InParentsBand()) {
      SIZE outer{box.right - box.left, box.bottom - box.top}, in{inner.right - inner.left, inner.bottom - inner.top};
      FillBand(dc, inner, MarkWidth(outer, in, ScreenPixelsPerInch()), GetSysColor(COLOR_HIGHLIGHT));
    }
  }

 private:
  // A single character reads from across the room: its capitals about half as high as the key, as
  // large as the caption box lets it be. Any other caption at the key's font, broken between words or,
  // for one word, once at a syllable with a hyphen, and made smaller (down to 60 %) until it fits.
  void DrawCaption(HDC dc, RECT inner) {
    std::wstring text = Wide1251(caption_);
    const TFont& font = control_->Font();
    int base = std::max(1, font.Height < 0 ? -font.Height : font.Height);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(control_->Enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    // Room for the focus mark is kept clear whether or not the key has the focus, so the caption
    // keeps its size and place when the mark comes and goes. The 4 pixels restore the key's full
    // size, from which Draw took 2 on each side; the last 1 is a gap between mark and text.
    int clear = MarkWidth(SIZE{inner.right - inner.left + 4, inner.bottom - inner.top + 4},
                          SIZE{inner.right - inner.left, inner.bottom - inner.top}, ScreenPixelsPerInch()) + 1;
    RECT box = inner;
    InflateRect(&box, -clear, -clear);
    LONG boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
    bool glyph = text.size() == 1;
    int capitals = control_->Height() / 2;
    // Only a starting point: for a key 60 high, capitals is 30 and the search starts at 45 or at
    // the key's own font size if that is larger, then shrinks until the measured capitals fit.
    int first = glyph ? std::max(base, capitals * 3 / 2) : base;
    // A base of 20 may shrink to 12 and a base of 10 to 8. A base of 6 stays at 6, since the outer
    // min keeps the floor from rising above the starting size.
    int floor = glyph ? 1 : std::min(base, std::max(8, (base * 6 + 5) / 10));
    const UINT format = DT_CENTER | DT_NOPREFIX | (glyph ? DT_SINGLELINE : DT_WORDBREAK);
    std::vector<std::wstring> ways{text};  // whole words first, then the word broken at a syllable
    if (!glyph && text.find(L' ') == std::wstring::npos) {
      std::vector<std::size_t> breaks = SyllableBreaks(text);
      // The last break comes first, so that the first line is as long as possible: "Моло-ко" is
      // tried before "Мо-локо".
      for (auto at = breaks.rbegin(); at != breaks.rend(); ++at)
        ways.push_back(text.substr(0, *at) + L"-\n" + text.substr(*at));
    }
    // Each size tries the ways in order before the next smaller size, so a larger broken word wins
    // over a smaller whole one. At the floor the whole text is drawn even if it does not fit,
    // which is what ends the loop.
    for (int size = first;; --size) {
      HFONT sized = CreateFontW(-size, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0,
                                L"Microsoft Sans Serif");
      HGDIOBJ old = SelectObject(dc, sized);
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      for (const std::wstring& way : ways) {
        RECT need = box;
        DrawTextW(dc, way.c_str(), static_cast<int>(way.size()), &need, format | DT_CALCRECT);
        // The width is tested for wrapped text too, because DT_CALCRECT widens the rectangle when
        // a single word is longer than the line.
        bool fits = need.right - need.left <= boxWidth && need.bottom - need.top <= boxHeight &&
                    (!glyph || metrics.tmAscent - metrics.tmInternalLeading <= capitals);
        if (fits || (size <= floor && &way == &ways.front())) {
          RECT at = box;
          // Centred by hand, as DT_VCENTER works for single lines only. Text taller than the box
          // starts at its top.
          at.top += std::max(0L, (boxHeight - (need.bottom - need.top)) / 2);
          DrawTextW(dc, way.c_str(), static_cast<int>(way.size()), &at, format);
          SelectObject(dc, old);
          DeleteObject(sized);
          return;
        }
      }
      // The old font goes back first: a font must not be deleted while it is selected into a
      // device context.
      SelectObject(dc, old);
      DeleteObject(sized);
    }
  }
  // The scanned row's band is the mark where it lies.
  bool InParentsBand() const;
};

class TFramePeer : public TWin32Peer {
 public:
  // WS_CLIPCHILDREN keeps the frame's painting, the band included, from covering the keys that lie
  // on it.
  explicit TFramePeer(TControl* control) : TWin32Peer(control, kFrameClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT) {}
  void SetCaption(const AnsiString& caption) override {
    TWin32Peer::SetCaption(caption);
    InvalidateRect(window_, nullptr, TRUE);
  }
  void SetBand(int left, int top, int width, int height) override {
    band_ = RECT{left, top, left + width, top + height};
    hasBand_ = width > 0;
    InvalidateRect(window_, nullptr, TRUE);
    // The keys must be redrawn too: TButtonPeer leaves out its own mark while the band holds the
    // whole key. A width of 0 or less takes the band away and lets those marks return. The cast
    // requires that the children's peers be TWin32Peer.
    for (TControl* child : static_cast<TWinControl*>(control_)->Controls())
      InvalidateRect(static_cast<TWin32Peer&>(child->Peer()).Window(), nullptr, FALSE);
  }
  void HoldChildren(bool held) override {
    SendMessageW(window_, WM_SETREDRAW, held ? FALSE : TRUE, 0);
    // Turning redraw on again paints nothing by itself, so the frame and its children are
    // invalidated once for all the changes made while held.
    if (!held) RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  bool Band(RECT& band) const {
    band = band_;
    return hasBand_;
  }
  void Draw(const DRAWITEMSTRUCT& item) override {
    HDC dc = item.hDC;
    RECT client;
    GetClientRect(window_, &client);
    FillRect(dc, &client, FormBrush(control_->Form()));
    HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT edge = client;
    // The etched line runs through the middle of the caption's height. Order matters below: the
    // edge, then a gap cleared in it, the text in the gap, and the band on top.
    edge.top += metrics.tmHeight / 2;
    DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT);
    std::wstring text = Wide1251(caption_);
    if (!text.empty()) {
      SIZE extent{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      // A caption 60 wide clears 8 to 72 and is written from 10 to 70, leaving 2 pixels free on
      // each side.
      RECT at{8, 0, 8 + extent.cx + 4, metrics.tmHeight};
      FillRect(dc, &at, FormBrush(control_->Form()));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      TextOutW(dc, 10, 0, text.c_str(), static_cast<int>(text.size()));
    }
    SelectObject(dc, old);
    if (hasBand_) {
      SIZE outer{band_.right - band_.left, band_.bottom - band_.top};
      FillBand(dc, band_, MarkWidth(outer, outer, ScreenPixelsPerInch()), GetSysColor(COLOR_HIGHLIGHT));
    }
  }

 private:
  RECT band_{};
  bool hasBand_ = false;
};

// The cast relies on CreateWin32Peer making a TFramePeer for the GroupBox kind. Band and key are
// both measured from the parent's corner: with a band from 0 to 100, a key from 90 to 110 is only
// partly inside and draws its own mark.
bool TButtonPeer::InParentsBand() const {
  TWinControl* parent = control_->Parent();
  if (!parent || parent->Kind() != TControlKind::GroupBox) return false;
  RECT band, mine{control_->Left(), control_->Top(), control_->Left() + control_->Width(),
                  control_->Top() + control_->Height()}, both;
  return static_cast<TFramePeer&>(parent->Peer()).Band(band) && IntersectRect(&both, &band, &mine) &&
         EqualRect(&both, &mine);  // the band holds the whole key
}

// A label wraps inside the room its parent leaves it, between words and, where a word is longer than a
// line (a dictionary's path), inside it, as the system's edit control breaks text.
class TLabelPeer : public TWin32Peer {
 public:
  // SS_EDITCONTROL and SS_NOPREFIX must keep matching the DT_ flags in MeasureCaption, or the
  // label would wrap differently from what was measured.
  explicit TLabelPeer(TControl* control)
      : TWin32Peer(control, L"STATIC", SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 0) {}
  bool MeasureCaption(const AnsiString& caption, int& width, int& height) override {
    std::wstring text = Wide1251(caption);
    HDC dc = GetDC(window_);
    HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT need{0, 0, Room(metrics.tmHeight), 0};
    // An empty caption is measured as one space, so that it has the height of a line; its width is
    // reported as 0.
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), text.empty() ? 1 : static_cast<int>(text.size()), &need,
              DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK | DT_EDITCONTROL);
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    width = text.empty() ? 0 : need.right - need.left;
    height = need.bottom - need.top;
    return true;
  }

 private:
  // The width from the label's left to its parent's right edge, less a margin of half the font.
  LONG Room(int fontHeight) const {
    const TWinControl* parent = control_->Parent();
    // Without a parent the width is so large that text hardly ever wraps. With one, a parent 200
    // wide, a label at 20 and a font 16 high leave 200 - 20 - 8 = 172.
    if (!parent) return 1 << 20;
    return std::max(1, parent->Width() - control_->Left() - std::max(2, fontHeight / 2));
  }
};

class TMemoPeer : public TWin32Peer {
 public:
  // ES_NOHIDESEL keeps the selection visible while another window has the system's focus.
  explicit TMemoPeer(TControl* control)
      : TWin32Peer(control, L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | ES_WANTRETURN, WS_EX_CLIENTEDGE) {
    SendMessageW(window_, EM_SETLIMITTEXT, 0, 0);  // no 32 K cap: the text is the user's
  }
  void SetText(const AnsiString& text) override {
    bytes_ = text;
    SetWindowTextW(window_, EditorFace(bytes_).c_str());
  }
  // The bytes around the change are shown again too: a CR or LF beside it may join or leave a pair.
  void ReplaceText(int start, int length, const AnsiString& text) override {
    // With 20 bytes, start 5, length 2 and a text of 3, from is 4 and oldEnd 8; newEnd becomes 8 -
    // 2 + 3 = 9, so units 4 to 8 are shown anew. The range must lie inside the text, because
    // length is subtracted in full.
    std::size_t from = static_cast<std::size_t>(std::max(0, start - 1));
    std::size_t oldEnd = std::min(bytes_.size(), static_cast<std::size_t>(start + length + 1));
    bytes_.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), text);
    std::size_t newEnd = oldEnd - static_cast<std::size_t>(length) + text.size();
    // The face is built from the whole text and cut afterwards, so a CR or LF at the edge of the
    // cut is still judged by its real neighbour.
    std::wstring face = EditorFace(bytes_).substr(from, newEnd - from);
    // The control still holds the old text here, so the selection uses the old end.
    SendMessageW(window_, EM_SETSEL, from, oldEnd);
    SendMessageW(window_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(face.c_str()));
  }
  void SetSelection(int start, int length) override {
    SendMessageW(window_, EM_SETSEL, start, start + length);
    // EM_SETSEL does not scroll, so the caret is brought into view separately.
    SendMessageW(window_, EM_SCROLLCARET, 0, 0);
  }
  void SetReadOnly(bool readOnly) override { SendMessageW(window_, EM_SETREADONLY, readOnly, 0); }
  void SetVerticalScrollBar(bool shown) override {
    LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
    SetWindowLongPtrW(window_, GWL_STYLE, shown ? style | WS_VSCROLL : style & ~static_cast<LONG_PTR>(WS_VSCROLL));
    // The window caches its frame; a changed scroll bar style takes effect only with
    // SWP_FRAMECHANGED.
    SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  int PlaceAt(POINT point) override {
    LRESULT at = SendMessageW(window_, EM_CHARFROMPOS, 0, MAKELPARAM(point.x, point.y));
    return std::min(static_cast<int>(LOWORD(at)), static_cast<int>(bytes_.size()));
  }

 private:
  AnsiString bytes_;  // what the editor shows, as the layer's bytes
};

class TListPeer : public TWin32Peer {
 public:
  // LBS_NOINTEGRALHEIGHT keeps the list at the height it is given; otherwise Windows would shrink
  // it to whole rows.
  explicit TListPeer(TControl* control)
      : TWin32Peer(control, L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS | WS_VSCROLL,
                   WS_EX_CLIENTEDGE) {}
  void SetItems(const std::vector<AnsiString>& items) override {
    // Drawing is off while the list is refilled, so that it does not flicker or repaint for every
    // item.
    SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(window_, LB_RESETCONTENT, 0, 0);
    for (const AnsiString& item : items) AddItem(item);
    SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window_, nullptr, TRUE);
  }
  void AddItem(const AnsiString& item) override {
    std::wstring text = Wide1251(item);
    SendMessageW(window_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  void SetItemIndex(int index) override { SendMessageW(window_, LB_SETCURSEL, index < 0 ? -1 : index, 0); }
  void SetItemHeight(int height) override {
    // Never below 1, because VisibleItems divides by it. That method counts whole rows: 100 pixels
    // at 16 each give 6.
    itemHeight_ = std::max(1, height);
    SendMessageW(window_, LB_SETITEMHEIGHT, 0, itemHeight_);
  }
  int VisibleItems() override {
    RECT client;
    GetClientRect(window_, &client);
    return (client.bottom - client.top) / itemHeight_;
  }
  int PlaceAt(POINT point) override {
    LRESULT at = SendMessageW(window_, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    // A high word other than 0 means the point is outside the client area; the low word would then
    // name merely the nearest item.
    return HIWORD(at) ? -1 : static_cast<int>(LOWORD(at));
  }

 private:
  int itemHeight_ = 16;
};

class TFormPeer : public TWin32Peer {
 public:
  explicit TFormPeer(TControl* control)
      : TWin32Peer(control, kFormClass, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, true) {}
  void SetParent(TPeer*) override {}
  void SetVisible(bool) override {}  // a window shows through Show
  // The form is its own root, so the base version would leave the focus alone. Focusing the form's
  // window takes the keyboard from its child controls.
  void DropFocus() override { ::SetFocus(window_); }
  void SetBounds(int left, int top, int width, int height) override {
    RECT outer = Outer(left, top, width, height);
    SetWindowPos(window_, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void Show() override {
    auto* form = static_cast<TForm*>(control_);
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    if (form->Minimizable()) style |= WS_MINIMIZEBOX;
    if (form->BorderStyle() == TBorderStyle::bsSizeable) style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
    // The style must be set before Outer is called, because Outer reads it from the window to work
    // out the frame's size.
    SetWindowLongPtrW(window_, GWL_STYLE, style);
    RECT outer = OnScreen(Outer(form->Left(), form->Top(), form->Width(), form->Height()));
    SetWindowPos(window_, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_FRAMECHANGED);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
  }
  void Close() override { PostMessageW(window_, WM_CLOSE, 0, 0); }

 private:
  // The window's outer rectangle for a client area of the form's size.
  RECT Outer(int left, int top, int width, int height) const {
    RECT outer{left, top, left + width, top + height};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
    // AdjustWindowRectEx grows the rectangle to the left and upwards too. If the frame takes 8 and
    // 31 pixels there, a form at 100,100 comes out at 92,69, and this moves it back to 100,100.
    OffsetRect(&outer, left - outer.left, top - outer.top);  // the frame's corner where the form is placed
    return outer;
  }
  // Moved, never cut, so that the whole window is in the screen's work area where it fits.
  static RECT OnScreen(RECT wanted) {
    HMONITOR monitor = MonitorFromRect(&wanted, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return wanted;
    RECT room = info.rcWork;
    LONG width = wanted.right - wanted.left, height = wanted.bottom - wanted.top;
    // The lower bound is applied last. In a work area from 0 to 1920, a window 600 wide wanted at
    // 1500 moves to 1320; one 2000 wide starts at 0, so its left edge stays in view.
    LONG x = std::max(room.left, std::min(wanted.left, room.right - width));
    LONG y = std::max(room.top, std::min(wanted.top, room.bottom - height));
    return RECT{x, y, x + width, y + height};
  }
};
}  // namespace

TWin32Peer::TWin32Peer(TControl* control, const wchar_t* windowClass, DWORD style, DWORD exStyle, bool topLevel)
    : control_(control) {
  DWORD kind = topLevel ? 0 : WS_CHILD | WS_CLIPSIBLINGS;
  window_ = CreateWindowExW(exStyle, windowClass, L"", kind | style, 0, 0, 0, 0, topLevel ? nullptr : parking,
                            nullptr, Instance(), nullptr);
  // Messages sent during CreateWindowExW arrive before this line, so the window procedures must
  // cope with a null peer.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TWin32Peer::~TWin32Peer() {
  // DestroyWindow sends messages of its own. With the pointer cleared first, they cannot reach an
  // object whose derived part is already gone.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
  if (font_) DeleteObject(font_);
}

void TWin32Peer::SetParent(TPeer* parent) {
  ::SetParent(window_, parent ? static_cast<TWin32Peer*>(parent)->Window() : parking);
}

void TWin32Peer::SetBounds(int left, int top, int width, int height) {
  MoveWindow(window_, left, top, std::max(0, width), std::max(0, height), TRUE);
}

// SW_SHOWNA shows the window without activating it.
void TWin32Peer::SetVisible(bool visible) { ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE); }

void TWin32Peer::SetEnabled(bool enabled) { EnableWindow(window_, enabled); }

void TWin32Peer::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  ShowWindowText();
  InvalidateRect(window_, nullptr, TRUE);
}

void TWin32Peer::SetAccessibleName(const AnsiString& name) {
  spokenName_ = name;
  ShowWindowText();
}

void TWin32Peer::ShowWindowText() {
  if (control_->Kind() == TControlKind::Memo || control_->Kind() == TControlKind::ListBox) return;  // their text is their content
  // The spoken name, if there is one, becomes the window text that screen readers read. Keys and
  // frames draw caption_ themselves, so what they show does not change.
  SetWindowTextW(window_, Wide1251(spokenName_.empty() ? caption_ : spokenName_).c_str());
}

void TWin32Peer::SetFont(const TFont& font) {
  if (font_) DeleteObject(font_);
  // The sign of the height is dropped and 0 becomes 1; the minus sign below asks CreateFontW for a
  // character height rather than a line height.
  int pixels = std::max(1, font.Height < 0 ? -font.Height : font.Height);
  std::wstring face = font.Name == "MS Sans Serif" ? L"Microsoft Sans Serif" : Wide1251(font.Name);
  font_ = CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, face.c_str());
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

void TWin32Peer::TakeFocus() {
  ::SetFocus(window_);
  // A key's mark follows the layer's focus, so it is repainted even if the system's focus was
  // already here.
  InvalidateRect(window_, nullptr, FALSE);
}

void TWin32Peer::DropFocus() {
  if (HWND root = GetAncestor(window_, GA_ROOT); root && root != window_) ::SetFocus(root);
  InvalidateRect(window_, nullptr, FALSE);
}

TWin32Peer* PeerOf(HWND window) {
  // The user data is taken for a peer unchecked, so pass only windows whose user data is a peer or
  // 0.
  return window ? reinterpret_cast<TWin32Peer*>(GetWindowLongPtrW(window, GWLP_USERDATA)) : nullptr;
}

std::unique_ptr<TPeer> CreateWin32Peer(TControl* control, TControlKind kind) {
  switch (kind) {
    case TControlKind::Form: return std::make_unique<TFormPeer>(control);
    case TControlKind::Button: return std::make_unique<TButtonPeer>(control);
    case TControlKind::Memo: return std::make_unique<TMemoPeer>(control);
    case TControlKind::ListBox: return std::make_unique<TListPeer>(control);
    case TControlKind::GroupBox: return std::make_unique<TFramePeer>(control);
    case TControlKind::Label: return std::make_unique<TLabelPeer>(control);
  }
  // A kind the switch does not name gets a bare TPeer, for which the casts to TWin32Peer elsewhere
  // do not hold.
  return std::make_unique<TPeer>();
}

HWND ParkingWindow() { return parking; }
void SetParkingWindow(HWND window) { parking = window; }

// Finds the thinnest band in inner that covers at least the area of an outline round outer, 2
// pixels thick at 96 per inch. For outer 100x40 and inner 96x36 the outline covers 4000 - 96 * 36
// = 544; widths 1, 2 and 3 cover 260, 512 and 756, so the answer is 3.
int MarkWidth(SIZE outer, SIZE inner, int pixelsPerInch) {
  double outline = 2.0 * pixelsPerInch / 96.0;
  double wanted = double(outer.cx) * outer.cy - std::max(0.0, outer.cx - 2 * outline) * std::max(0.0, outer.cy - 2 * outline);
  // At this width the band already fills inner and its area stops growing, so the loop needs the
  // limit to end. A very small or empty inner still gives 1.
  int most = (std::min(inner.cx, inner.cy) + 1) / 2;
  int width = 1;
  auto area = [&](int w) { return double(inner.cx) * inner.cy - double(std::max(0L, inner.cx - 2 * w)) * std::max(0L, inner.cy - 2 * w); };
  while (width < most && area(width) < wanted) ++width;
  return std::min(width, std::max(1, most));
}

// ---- The form's window ----

namespace {
constexpr UINT kActivateLater = WM_APP + 1;  // the form's Activate, after the system's activation is done

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (AnswerForChildren(window, message, wParam, lParam, result)) return result;
  TWin32Peer* peer = PeerOf(window);
  auto* form = peer ? static_cast<TForm*>(peer->Control()) : nullptr;
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, FormBrush(form));
      return 1;
    }
    // The default handling after the break gives the form's window the focus. The posted message
    // runs later, so a focus set by Activate is not overwritten.
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE)
        Application->Door().Forget();  // a held key's release may never come
      else
        PostMessageW(window, kActivateLater, 0, 0);
      break;
    case kActivateLater:
      if (form) form->Activate();
      return 0;
    case WM_CLOSE:
      Application->Door().Close();  // closed by the desktop: no key or step reaches it any more
      Application->Terminate();
      // Returning here keeps the message from DefWindowProcW, which would destroy the window while
      // its peer still owns it.
      return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

void RegisterWin32Classes() {
  // Neither class has a background brush; FrameProc and FormProc answer WM_ERASEBKGND themselves.
  WNDCLASSEXW frame{};
  frame.cbSize = sizeof frame;
  frame.lpfnWndProc = FrameProc;
  frame.hInstance = Instance();
  frame.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  frame.lpszClassName = kFrameClass;
  RegisterClassExW(&frame);
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = FormProc;
  form.hInstance = Instance();
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  form.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(1));
  form.lpszClassName = kFormClass;
  RegisterClassExW(&form);
}
