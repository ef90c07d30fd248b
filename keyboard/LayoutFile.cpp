#include "LayoutFile.h"

#include <cstring>

#include "Ansi.h"
#include "Grid.h"
#include "TextReader.h"

namespace {
class TLayoutReader {
 public:
  TLayoutReader(const std::string& path, int frameWidth) : reader_(path), frameWidth_(frameWidth), path_(path) {}

  // Whatever stopped the reading, a character the code page lacks is reported where the file has it.
  LayoutFile Read() {
    ReadItems();
    file_.unmappedLine = reader_.FirstUnmappedLine();
    return file_;
  }

 private:
  LayoutFile ReadItems() {
    if (!reader_.Opened()) {
      Fail(Ansi(RefusalText(reader_.Refusal(), kDataFileLimit)), false);
      return file_;
    }
    int count = 0;
    if (!ReadNumber(count, Ansi("число раскладок"))) return file_;
    if (count < 0) return Fail(Ansi("число раскладок не может быть отрицательным")), file_;
    char separator;
    if (count > 0 && !reader_.ReadChar(separator)) return Fail(Ansi("файл кончился после числа раскладок")), file_;
    std::vector<AnsiString> names;  // grows as names are read: the count is not trusted for sizing
    for (int i = 0; i < count; ++i) {
      AnsiString name;
      LayoutCut cut{i, reader_.LineNumber(), true};
      if (!ReadLine(name, cut)) return Fail(Ansi("файл кончился, не хватает названия раскладки ") + Number(i)), file_;
      names.push_back(name);
    }
    for (int i = 0; i < count; ++i) {
      LayoutEntry entry;
      if (!ReadLayout(i, entry)) break;
      file_.names.push_back(names[i]);
      file_.layouts.push_back(entry);
    }
    return file_;
  }

  bool ReadNumber(int& value, const AnsiString& what) {
    if (reader_.ReadInt(value)) return true;
    return Fail(Ansi("ожидалось ") + what + Ansi(" (целое число)"));
  }

  // An over-long line is cut, the rest of it skipped, and `cut` noted.
  bool ReadLine(AnsiString& text, const LayoutCut& cut) {
    char buf[kLayoutLineSize];
    std::size_t length = 0;
    bool truncated = false;
    if (!reader_.ReadLine(buf, sizeof buf, length, truncated)) return false;
    text.assign(buf, strnlen(buf, length));  // a zero byte ends the text early
    if (truncated) file_.cuts.push_back(cut);
    return true;
  }

  bool ReadLayout(int i, LayoutEntry& entry) {
    if (!ReadNumber(entry.cols, Ansi("число столбцов раскладки ") + Number(i))) return false;
    if (entry.cols < 1) return Fail(Ansi("число столбцов раскладки ") + Number(i) + Ansi(" меньше 1"));
    if (KeyWidth(frameWidth_, entry.cols) < 1)
      return Fail(Ansi("у раскладки ") + Number(i) + Ansi(" столько столбцов, что клавиши уже одной точки"));
    char separator;
    bool read = reader_.ReadChar(separator);
    entry.line = reader_.LineNumber();  // the key string's first byte is on it
    if (!read || !ReadLine(entry.keys, LayoutCut{i, entry.line, false}))
      return Fail(Ansi("файл кончился, не хватает клавиш раскладки ") + Number(i));
    return true;
  }

  bool Fail(const AnsiString& what, bool withLine = true) {
    file_.error = Ansi("Файл ") + path_;
    if (withLine) file_.error += Ansi(", строка ") + std::to_string(reader_.LineNumber());
    file_.error += ": " + what + ".";
    return false;
  }

  static AnsiString Number(int i) { return std::to_string(i + 1); }

  TTextReader reader_;
  int frameWidth_;
  AnsiString path_;
  LayoutFile file_;
};

// Why the first `m` layouts, built with `m` as the layout count, cannot be used, with the line of the
// layout that breaks the limit; empty when they can. A prefix that can be used stays usable when
// shortened, so the longest one is found by halving.
AnsiString PrefixFault(const LayoutFile& file, int m, int frameHeight, int extraCount) {
  long long keys = 0;
  for (int i = 0; i < m; ++i) {
    const LayoutEntry& entry = file.layouts[i];
    int keyCount = static_cast<int>(entry.keys.size());
    AnsiString where = Ansi("строка ") + std::to_string(entry.line) + ": ";
    keys += LayoutKeyCount(keyCount, m, extraCount);
    if (keys > kMaxKeys)
      return where + Ansi("с раскладкой ") + std::to_string(i + 1) + Ansi(" во всех раскладках вместе больше ") +
             std::to_string(kMaxKeys) + Ansi(" клавиш");
    if (KeyHeight(frameHeight, LayoutRows(entry.cols, keyCount, m, extraCount)) < 1)
      return where + Ansi("у раскладки ") + std::to_string(i + 1) + Ansi(" столько рядов, что клавиши ниже одной точки");
  }
  return AnsiString();
}

// Keeps the longest run of first layouts that fits the frame and the key limit.
void KeepUsable(LayoutFile& file, const std::string& path, int frameHeight, int extraCount) {
  int n = static_cast<int>(file.layouts.size());
  AnsiString fault = PrefixFault(file, n, frameHeight, extraCount);
  if (fault.empty()) return;
  int good = 0, bad = n;  // prefix `good` is usable, prefix `bad` is not
  while (bad - good > 1) {
    int mid = good + (bad - good) / 2;
    AnsiString midFault = PrefixFault(file, mid, frameHeight, extraCount);
    if (midFault.empty()) {
      good = mid;
    } else {
      bad = mid;
      fault = midFault;
    }
  }
  if (file.error.empty()) file.error = Ansi("Файл ") + path + ", " + fault + ".";
  file.layouts.resize(static_cast<std::size_t>(good));
  file.names.resize(static_cast<std::size_t>(good));
}

// One line for each cut name or key line of a layout that is kept.
AnsiString CutLines(const LayoutFile& file, const std::string& path) {
  AnsiString lines;
  const AnsiString most = std::to_string(kLayoutLineSize - 1);
  for (const LayoutCut& cut : file.cuts) {
    if (cut.layout >= static_cast<int>(file.layouts.size())) continue;
    AnsiString layout = std::to_string(cut.layout + 1);
    AnsiString what = cut.name ? Ansi("название раскладки ") + layout + Ansi(" длиннее ") + most +
                                     Ansi(" байт; взяты его первые ") + most + Ansi(" байт")
                               : Ansi("клавиш раскладки ") + layout + Ansi(" больше ") + most + Ansi("; взяты первые ") +
                                     most + Ansi(", остальные отброшены");
    if (!lines.empty()) lines += "\n";
    lines += Ansi("Файл ") + path + Ansi(", строка ") + std::to_string(cut.line) + ": " + what + ".";
  }
  return lines;
}

// The layouts that can be used and, in `error`, what was wrong, without what follows for the keyboard.
LayoutFile ReadUsable(const std::string& path, int frameWidth, int frameHeight, int extraCount) {
  LayoutFile file = TLayoutReader(path, frameWidth).Read();
  KeepUsable(file, path, frameHeight, extraCount);
  return file;
}
}  // namespace

LayoutFile ReadLayoutFile(const std::string& path, int frameWidth, int frameHeight, int extraCount) {
  LayoutFile file = ReadUsable(path, frameWidth, frameHeight, extraCount);
  if (!file.error.empty()) {
    if (file.layouts.empty())
      file.error += Ansi(" Клавиатуры нет.");
    else
      file.error += Ansi(" Раскладок собрано: ") + std::to_string(file.layouts.size()) + ".";
  }
  if (AnsiString cuts = CutLines(file, path); !cuts.empty()) {
    if (!file.error.empty()) file.error += "\n\n";
    file.error += cuts;
  }
  if (file.unmappedLine > 0) {
    if (!file.error.empty()) file.error += "\n\n";
    file.error += UnmappedMessage(path, file.unmappedLine);
  }
  return file;
}

std::string ChooseLayoutFile(const std::string& path, const std::string& installed, int frameWidth,
                             int frameHeight, AnsiString& note, int extraCount) {
  note.clear();
  LayoutFile own = ReadUsable(path, frameWidth, frameHeight, extraCount);
  if (!own.layouts.empty() || installed.empty()) return path;
  if (ReadUsable(installed, frameWidth, frameHeight, extraCount).layouts.empty()) return path;
  note = own.error.empty() ? Ansi("Файл ") + path + Ansi(": раскладок в нём нет.") : own.error;
  note += Ansi(" Клавиатура взята из файла ") + installed + ".";
  return installed;
}
