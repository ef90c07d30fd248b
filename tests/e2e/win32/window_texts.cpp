// Reads a running program's window as a screen reader on Windows does: by its controls' window texts.
// Prints, in UTF-8, one line per control of the top-level window titled TITLE, depth first:
//   CLASS<TAB>TEXT                  every child window (a list box's items and an edit's selection after it)
//   item<TAB>TEXT / selected<TAB>N  a list box's items and its selection (-1: none)
//   selection<TAB>START<TAB>END     an edit's selection
//   focus<TAB>TEXT                  the window that holds the input focus, last
// With --watch it prints only "focus<TAB>TEXT" each time the focus moves or the focused window's text
// changes (a scanned row's first key reads the row), until the window goes.
// Exit status 1 when no such window is found within 20 s.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {
std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Line breaks as the escapes a line-per-record reader can split on.
std::string OneLine(const std::wstring& text) {
  std::string out;
  for (char c : Utf8(text)) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

std::wstring TextOf(HWND window) {
  LRESULT n = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(n));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 255);
  return name;
}

BOOL CALLBACK PrintChild(HWND window, LPARAM) {
  if (!IsWindowVisible(window)) return TRUE;
  std::wstring kind = ClassOf(window);
  std::printf("%s\t%s\n", Utf8(kind).c_str(), OneLine(TextOf(window)).c_str());
  if (_wcsicmp(kind.c_str(), L"ListBox") == 0) {
    LRESULT count = SendMessageW(window, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring item(static_cast<std::size_t>(SendMessageW(window, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
      LRESULT n = SendMessageW(window, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()));
      item.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      std::printf("item\t%s\n", OneLine(item).c_str());
    }
    std::printf("selected\t%d\n", static_cast<int>(SendMessageW(window, LB_GETCURSEL, 0, 0)));
  }
  if (_wcsicmp(kind.c_str(), L"Edit") == 0) {
    DWORD start = 0, end = 0;
    SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    std::printf("selection\t%lu\t%lu\n", start, end);
  }
  return TRUE;
}

HWND Focused(HWND top) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info) ? info.hwndFocus : nullptr;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  bool watch = argc == 3 && std::wstring(argv[1]) == L"--watch";
  if (argc != 2 && !watch) {
    std::fputs("usage: window_texts [--watch] TITLE\n", stderr);
    return 2;
  }
  const wchar_t* title = argv[argc - 1];
  HWND top = nullptr;
  for (int tries = 0; tries < 400 && !(top = FindWindowW(nullptr, title)); ++tries) Sleep(50);
  if (!top) return 1;
  if (!watch) {
    EnumChildWindows(top, PrintChild, 0);
    HWND focus = Focused(top);
    std::printf("focus\t%s\n", focus ? OneLine(TextOf(focus)).c_str() : "");
    return 0;
  }
  std::string last = "\x01";  // no text a window has
  while (IsWindow(top)) {
    HWND focus = Focused(top);
    std::string now = focus ? OneLine(TextOf(focus)) : "";
    if (now != last) {
      std::printf("focus\t%s\n", now.c_str());
      std::fflush(stdout);
      last = now;
    }
    Sleep(10);
  }
  return 0;
}
