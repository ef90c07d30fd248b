// Fuzzes the typing-cost tool's file handling: the input is split into a layouts file and a text,
// written to files and given to the command with options the first byte picks. Bad input must end in a
// CostError with exit code 1 or 2, never a crash; a text that can be measured must give presses that the
// printed cheapest way (--keys) matches press for press.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "CostCommand.h"
#include "FuzzSupport.h"

namespace {
long long Presses(const std::string& json) {
  const std::string key = "\"withList\": {\"presses\": ";
  std::size_t at = json.find(key);
  FUZZ_REQUIRE(at != std::string::npos);
  return std::stoll(json.substr(at + key.size()));
}

long long KeysPrinted(const std::string& keys) {
  std::istringstream in(keys);
  std::string name;
  long long n = 0;
  while (in >> name) {
    FUZZ_REQUIRE(name == "Left" || name == "Up" || name == "Right" || name == "Down" || name == "Enter");
    ++n;
  }
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t flags = data[0];
  std::size_t split = (data[1] | (data[2] << 8)) % (size - 2);
  data += 3;
  size -= 3;
  static const std::uint8_t kWords[] = "\xec\xe0\xec\xe0\n\xec\xfb\xeb\xe0\n\xcc\xee\xf1\xea\xe2\xe0\n";  // мама мыла Москва
  const std::string dictionary = fuzz::WriteInput("dictionary.txt", kWords, sizeof kWords - 1);
  const std::string layouts = fuzz::WriteInput("set.inf", data, split);
  const std::string text = fuzz::WriteInput("text.txt", data + split, size - split);
  std::vector<std::string> options;
  if (flags & 1) options.push_back("--fold");
  if (flags & 2) options.push_back("--cp1251");
  auto run = [&](const char* extra, std::string& output) {
    std::vector<std::string> args = options;
    args.push_back(extra);
    args.insert(args.end(), {layouts, dictionary, text});
    std::ostringstream out, err;
    try {
      FUZZ_REQUIRE(RunCostCommand(args, out, err) == 0);
    } catch (const CostError& e) {
      FUZZ_REQUIRE(e.exitCode == 1 || e.exitCode == 2);
      FUZZ_REQUIRE(std::string(e.what()).size() > 0);
      return false;
    }
    output = out.str();
    return true;
  };
  std::string json, keys;
  if (!run("--json", json)) return 0;
  FUZZ_REQUIRE(run("--keys", keys));
  FUZZ_REQUIRE(KeysPrinted(keys) == Presses(json));
  return 0;
}
