#include "RegularFile.h"

#include "Ansi.h"
#include "Messages.h"

namespace {

constexpr std::uint64_t kMegabyte = std::uint64_t(1) << 20;
constexpr std::uint64_t kGigabyte = std::uint64_t(1) << 30;

std::string SizeText(std::uint64_t bytes, const char* mega, const char* giga) {
  if (bytes >= kGigabyte && bytes % kGigabyte == 0) return std::to_string(bytes / kGigabyte) + giga;
  return std::to_string(bytes / kMegabyte) + mega;
}

}  // namespace

bool IsWrongKind(TFileRefusal refusal) {
  return refusal != TFileRefusal::None && refusal != TFileRefusal::Missing && refusal != TFileRefusal::Unreadable;
}

std::string RefusalText(TFileRefusal refusal, std::uint64_t limit) {
  switch (refusal) {
    case TFileRefusal::None: return "";
    case TFileRefusal::Missing:
    case TFileRefusal::Unreadable: return "файла нет или его нельзя прочитать";
    case TFileRefusal::Folder: return "это не обычный файл, а папка";
    case TFileRefusal::Pipe: return "это не обычный файл, а именованный канал";
    case TFileRefusal::Device: return "это не обычный файл, а устройство";
    case TFileRefusal::Socket: return "это не обычный файл, а сокет";
    case TFileRefusal::TooLarge: return "файл больше " + SizeText(limit, " МБ", " ГБ");
  }
  return "";
}

std::string RefusalTextEnglish(TFileRefusal refusal, std::uint64_t limit) {
  switch (refusal) {
    case TFileRefusal::None: return "";
    case TFileRefusal::Missing:
    case TFileRefusal::Unreadable: return Tr("the file cannot be read");
    case TFileRefusal::Folder: return Tr("not a regular file but a folder");
    case TFileRefusal::Pipe: return Tr("not a regular file but a named pipe");
    case TFileRefusal::Device: return Tr("not a regular file but a device");
    case TFileRefusal::Socket: return Tr("not a regular file but a socket");
    case TFileRefusal::TooLarge: return Fill(Tr("the file is larger than %1"), {SizeText(limit, " MB", " GB")});
  }
  return "";
}

AnsiString RefusedFileMessage(const std::string& path, TFileRefusal refusal, std::uint64_t limit) {
  return Ansi("Файл ") + path + ": " + Ansi(RefusalText(refusal, limit)) + Ansi("; он не прочитан.");
}
