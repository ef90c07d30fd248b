// The text-mode reader: CR dropped anywhere, 1A ends the data, LF ends a line, a missing file is empty;
// a UTF-8 file reads as the code page bytes of its characters; only a regular file within the limit is
// opened, by it and by the whole-file reader.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <iconv.h>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Ansi.h"
#include "Fifo.h"
#include "RegularFile.h"
#include "TextReader.h"
#include "TempDir.h"

namespace {

std::vector<std::string> Lines(const std::string& bytes) {
  TempDir dir;
  TTextReader reader(dir.Write("f.txt", bytes));
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

using V = std::vector<std::string>;

TEST(TextReader, LinesFollowTheTextModeRules) {
  struct Case {
    std::string bytes;
    V want;
    const char* why;
  };
  const Case cases[] = {
      {"", {}, "an empty file has no lines"},
      {"a\nb\n", {"a", "b"}, "LF ends a line and is not stored"},
      {"a\nb", {"a", "b"}, "the last line needs no LF"},
      {"a\r\nb\r\n", {"a", "b"}, "CR LF reads like LF"},
      {"a\rb\r\n\r", {"ab"}, "a CR anywhere is dropped"},
      {"a\n\nb", {"a", "", "b"}, "an empty line is a line"},
      {"a\nb\x1A" "c\nd", {"a", "b"}, "1A ends the data"},
      {"\x1A" "abc", {}, "1A at the start leaves nothing"},
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}, "a zero byte is data"},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.bytes), c.want) << c.why;
}

TEST(TextReader, MissingFileReadsAsEmpty) {
  TTextReader reader("/nonexistent/folder/file.txt");
  std::string line;
  char c;
  int n = 0;
  EXPECT_FALSE(reader.Opened());
  EXPECT_FALSE(reader.ReadLine(line));
  EXPECT_FALSE(reader.ReadChar(c));
  EXPECT_FALSE(reader.ReadInt(n));
}

// A file of `size` bytes that takes no room on the disk.
std::string SparseFile(const TempDir& dir, const std::string& name, std::uint64_t size) {
  std::string path = dir.Write(name, "");
  EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
  return path;
}

// A listening socket's name in the folder; empty when none could be made.
std::string SocketFile(const TempDir& dir) {
  std::string path = (dir.Path() / "socket").string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return "";
  std::strcpy(address.sun_path, path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);  // the name stays
  return bound ? path : "";
}

// What the user's folders may hold under a data file's name: only a regular file within the limit is
// opened and read; anything else is refused at once, by its kind, and nothing of it is read. Each row
// goes through both readers: the text-mode one and the whole-file one the settings use.
TEST(TextReader, OnlyARegularFileWithinTheLimitIsOpened) {
  TempDir dir;
  TFifo fifo((dir.Path() / "pipe").string());
  ASSERT_TRUE(fifo.Made());
  std::filesystem::create_directory(dir.Path() / "folder");
  const std::string text = "a\nb\n";
  const std::string regular = dir.Write("regular.txt", text);
  struct Case {
    std::string path;
    std::uint64_t limit;
    TFileRefusal want;
    const char* why;
  };
  const Case cases[] = {
      {regular, kDataFileLimit, TFileRefusal::None, "a regular file is read"},
      {regular, text.size(), TFileRefusal::None, "a file exactly at the limit is read"},
      {regular, text.size() - 1, TFileRefusal::TooLarge, "a byte over the limit: not read at all"},
      {SparseFile(dir, "huge.txt", kDataFileLimit + 1), kDataFileLimit, TFileRefusal::TooLarge,
       "over the data files' own limit"},
      {(dir.Path() / "none.txt").string(), kDataFileLimit, TFileRefusal::Missing, "a missing file"},
      {(dir.Path() / "folder").string(), kDataFileLimit, TFileRefusal::Folder, "a folder"},
      {fifo.Path(), kDataFileLimit, TFileRefusal::Pipe, "a named pipe is never waited on"},
      // /dev/null rather than /dev/zero: a reader that failed here would read /dev/zero without end.
      {"/dev/null", kDataFileLimit, TFileRefusal::Device, "a device, not an empty file"},
      {SocketFile(dir), kDataFileLimit, TFileRefusal::Socket, "a socket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_FALSE(c.path.empty());
    bool read = c.want == TFileRefusal::None;
    {
      TTextReader reader(c.path, c.limit);
      EXPECT_EQ(reader.Refusal(), c.want);
      EXPECT_EQ(reader.Opened(), read);
      std::string bytes;  // a few at most: a reader that fails here must not read a huge file whole
      for (char b; bytes.size() < 16 && reader.ReadChar(b);) bytes += b;
      EXPECT_EQ(bytes, read ? text : "");
    }
    std::string bytes = "left over";
    TFileRefusal refusal = TFileRefusal::None;
    EXPECT_EQ(ReadRegularFile(c.path, c.limit, bytes, refusal), read);
    EXPECT_EQ(refusal, c.want);
    EXPECT_EQ(bytes, read ? text : "");
    EXPECT_EQ(CheckRegularFile(c.path, c.limit), c.want);
  }
}

// A file's size is only what it says of itself: one that says 0 and holds more is still never held
// past the limit.
TEST(TextReader, TheWholeFileReaderStopsAtTheLimitWhateverTheSizeSaid) {
  std::string bytes;
  TFileRefusal refusal = TFileRefusal::None;
  ASSERT_TRUE(ReadRegularFile("/proc/self/status", 1 << 20, bytes, refusal)) << "a file its size calls empty";
  ASSERT_GT(bytes.size(), 16u);
  EXPECT_FALSE(ReadRegularFile("/proc/self/status", 16, bytes, refusal));
  EXPECT_EQ(refusal, TFileRefusal::TooLarge);
  EXPECT_EQ(bytes, "");
}

TEST(TextReader, NumbersSkipWhiteSpaceAndLeaveTheNextByte) {
  struct Case {
    std::string bytes;
    bool ok;
    int value;
    int next;  // the byte read after the number, -1 for the end
    const char* why;
  };
  const Case cases[] = {
      {"42\nx", true, 42, '\n', "the separator after the digits stays unread"},
      {"\n\n  \t 7 z", true, 7, ' ', "blank lines and blanks before the number are skipped"},
      {"\r\n-3x", true, -3, 'x', "a sign, and CR dropped"},
      {"+15", true, 15, -1, "a plus sign"},
      {"2147483647", true, 2147483647, -1, "the largest int"},
      {"-2147483648", true, -2147483647 - 1, -1, "the smallest int"},
      {"2147483648\n", false, 0, '\n', "out of range is a failure, its digits consumed"},
      {"99999999999999999999", false, 0, -1, "far out of range never overflows"},
      {"abc", false, 0, 'a', "no digits"},
      {"-", false, 0, -1, "a sign alone"},
      {"", false, 0, -1, "nothing at all"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    TTextReader reader(dir.Write("n.txt", c.bytes));
    int value = 0;
    EXPECT_EQ(reader.ReadInt(value), c.ok) << c.why;
    EXPECT_EQ(value, c.value) << c.why;
    char next = 0;
    bool more = reader.ReadChar(next);
    EXPECT_EQ(more ? static_cast<unsigned char>(next) : -1, c.next) << c.why;
  }
}

TEST(TextReader, BoundedLineIsCutAndTheRestSkipped) {
  TempDir dir;
  std::string longLine(250, 'x');
  TTextReader reader(dir.Write("l.txt", longLine + "\nnext\n"));
  char buf[11];
  std::memset(buf, '#', sizeof buf);
  std::size_t length = 0;
  bool truncated = false;
  ASSERT_TRUE(reader.ReadLine(buf, 10, length, truncated));  // one byte less than the array: a canary
  EXPECT_TRUE(truncated);
  EXPECT_EQ(length, 9u);
  EXPECT_STREQ(buf, "xxxxxxxxx");
  EXPECT_EQ(buf[10], '#') << "nothing written past the given size";
  ASSERT_TRUE(reader.ReadLine(buf, 10, length, truncated));
  EXPECT_FALSE(truncated);
  EXPECT_STREQ(buf, "next") << "the rest of the long line is not read as a line";
  EXPECT_FALSE(reader.ReadLine(buf, 10, length, truncated));
  EXPECT_STREQ(buf, "next") << "at the end the buffer is left as it was";
}

// Each line goes into a heap block of exactly the size given: a write past it is outside the block,
// which the sanitizer build reports as an overflow.
TEST(TextReader, BoundedLineStaysInsideAnExactlySizedBuffer) {
  struct Case {
    std::size_t size;
    std::string line;
    const char* want;
    bool truncated;
    const char* why;
  };
  const Case cases[] = {
      {1, "abc", "", true, "room for the terminator only"},
      {2, "abc", "a", true, "one byte and the terminator"},
      {4, "abc", "abc", false, "a line that fills the buffer exactly"},
      {4, "abcd", "abc", true, "one byte too many"},
      {4, "", "", false, "an empty line"},
      {8, std::string(70000, 'y'), "yyyyyyy", true, "a line longer than the reader's own buffer"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    TTextReader reader(dir.Write("e.txt", c.line + "\nafter\n"));
    std::unique_ptr<char[]> buf(new char[c.size]);
    std::size_t length = 0;
    bool truncated = false;
    ASSERT_TRUE(reader.ReadLine(buf.get(), c.size, length, truncated)) << c.why;
    EXPECT_STREQ(buf.get(), c.want) << c.why;
    EXPECT_EQ(length, std::strlen(c.want)) << c.why;
    EXPECT_EQ(truncated, c.truncated) << c.why;
    std::string next;
    EXPECT_TRUE(reader.ReadLine(next)) << c.why;
    EXPECT_EQ(next, "after") << c.why << ": the rest of the line is skipped";
  }
}

TEST(TextReader, CountsLinesForMessages) {
  TempDir dir;
  TTextReader reader(dir.Write("c.txt", "1\n\n x"));
  int v;
  reader.ReadInt(v);
  EXPECT_EQ(reader.LineNumber(), 1);
  EXPECT_FALSE(reader.ReadInt(v));
  EXPECT_EQ(reader.LineNumber(), 3);
}

// What a file reads as, in which encoding, and the first line that held a character the code page lacks.
struct EncodingCase {
  std::string bytes;
  TTextEncoding encoding;
  V want;  // in code page 1251
  int unmappedLine;
  const char* why;
};

const std::string kBom = "\xEF\xBB\xBF";
const std::string kAs(65535, 'a');  // one byte short of the reader's buffer

std::vector<EncodingCase> EncodingCases() {
  const std::string cp1251Word = "\xEF\xF0\xE8\xE2\xE5\xF2";  // "привет"
  return {
      {"привет\nмир", TTextEncoding::Utf8, {Ansi("привет"), Ansi("мир")}, 0, "UTF-8 Russian"},
      {"Ёж ёж «»—…№", TTextEncoding::Utf8, {Ansi("Ёж ёж «»—…№")}, 0, "everything the code page has"},
      {cp1251Word + "\n", TTextEncoding::Cp1251, {cp1251Word}, 0, "code page 1251 is read as it stands"},
      {"abc\n", TTextEncoding::Cp1251, {"abc"}, 0, "no multi-byte character: the code page"},
      {kBom + "abc", TTextEncoding::Utf8WithBom, {"abc"}, 0, "the byte order mark is not text"},
      {kBom, TTextEncoding::Utf8WithBom, {}, 0, "a byte order mark alone is an empty file"},
      {"a\nb\n日本\nя中", TTextEncoding::Utf8, {"a", "b", "??", Ansi("я?")}, 3, "what the code page lacks is '?'"},
      {kBom + "a\n\xFF\xE0\n", TTextEncoding::Utf8WithBom, {"a", "??"}, 2,
       "after a byte order mark a byte that begins no character is '?'"},
      {"при\r\nвет\r\n", TTextEncoding::Utf8, {Ansi("при"), Ansi("вет")}, 0, "CR is dropped as ever"},
      {"при\x1A\xFF", TTextEncoding::Utf8, {Ansi("при")}, 0, "what follows 1A is not looked at"},
      {"при\x1A中", TTextEncoding::Utf8, {Ansi("при")}, 0, "nor reported"},
      {"\xD0\xBF\xD0", TTextEncoding::Cp1251, {"\xD0\xBF\xD0"}, 0, "a character cut off by the end: not UTF-8"},
      {"\xC0\xAF\xD0\xBF", TTextEncoding::Cp1251, {"\xC0\xAF\xD0\xBF"}, 0, "an overlong form: not UTF-8"},
      {"\xED\xA0\x80\xD0\xBF", TTextEncoding::Cp1251, {"\xED\xA0\x80\xD0\xBF"}, 0, "a surrogate: not UTF-8"},
      {"\xF4\x90\x80\x80\xD0\xBF", TTextEncoding::Cp1251, {"\xF4\x90\x80\x80\xD0\xBF"}, 0,
       "past U+10FFFF: not UTF-8"},
      {kAs + "ж", TTextEncoding::Utf8, {kAs + Ansi("ж")}, 0, "a character across the first buffer's end"},
      {kAs + "a\nж", TTextEncoding::Utf8, {kAs + "a", Ansi("ж")}, 0, "the only multi-byte character after it"},
      {kAs + "a\xFF\n", TTextEncoding::Cp1251, {kAs + "a\xFF"}, 0, "not UTF-8 after the first buffer"},
      {kAs + "\xD0", TTextEncoding::Cp1251, {kAs + "\xD0"}, 0, "cut off by the end after the first buffer"},
  };
}

TEST(TextReader, Utf8FilesReadAsTheCodePage) {
  for (const EncodingCase& c : EncodingCases()) {
    TempDir dir;
    TTextReader reader(dir.Write("u.txt", c.bytes));
    V lines;
    std::string line;
    while (reader.ReadLine(line)) lines.push_back(line);
    EXPECT_EQ(reader.Encoding(), c.encoding) << c.why;
    EXPECT_EQ(lines, c.want) << c.why;
    EXPECT_EQ(reader.FirstUnmappedLine(), c.unmappedLine) << c.why;
  }
}

// A long UTF-8 file through the bounded reader: every character lands whole, whatever buffer it is in.
TEST(TextReader, LongUtf8FileKeepsEveryCharacter) {
  std::string utf8, want;
  for (int i = 0; i < 50000; ++i) {
    utf8 += i % 7 == 6 ? "\n" : "жё";
    want += i % 7 == 6 ? "\n" : Ansi("жё");
  }
  TempDir dir;
  TTextReader reader(dir.Write("long.txt", utf8));
  std::string read;
  char buf[64];
  std::size_t length = 0;
  bool truncated = false;
  while (reader.ReadLine(buf, sizeof buf, length, truncated)) read += std::string(buf, length) + "\n";
  EXPECT_EQ(reader.Encoding(), TTextEncoding::Utf8);
  EXPECT_EQ(read, want + "\n");
}

}  // namespace

// The program's own texts go through the code page's table; the C library's converter, which the table
// comes from, is the model here, byte by byte and on broken input.
std::string ByIconv(const char* to, const char* from, const std::string& text) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  while (inLeft > 0) {
    char chunk[64];
    char* outPtr = chunk;
    std::size_t outLeft = sizeof chunk;
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) && outLeft == sizeof chunk) {
      out.push_back('?');
      for (++in, --inLeft; inLeft > 0 && std::strcmp(from, "UTF-8") == 0 && (*in & 0xC0) == 0x80; ++in, --inLeft) {
      }
    }
    out.append(chunk, sizeof chunk - outLeft);
  }
  iconv_close(cd);
  return out;
}

TEST(Ansi, AgreesWithTheCLibrarysConverter) {
  for (int b = 1; b < 256; ++b) {
    std::string byte(1, static_cast<char>(b));
    std::string utf8 = ByIconv("UTF-8", "CP1251", byte);
    EXPECT_EQ(Utf8(byte), utf8) << "byte " << b;
    if (utf8 != "?") {
      EXPECT_EQ(Ansi(utf8), byte) << "byte " << b << " back";
    }
  }
  for (const std::string text : {"привет, Ёж «»—…№", "日本 я中", "\xFF\xE0", "при\xD0", "\xD0" "A", "\xC0\xAF!",
                                 "\xED\xA0\x80" "a", "\xF4\x90\x80\x80" "b", "\x80\x80x", ""})
    EXPECT_EQ(Ansi(text), ByIconv("CP1251", "UTF-8", text)) << text;
}
