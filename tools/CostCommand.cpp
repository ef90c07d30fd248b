#include "CostCommand.h"

#include <filesystem>
#include <fstream>

#include "Alphabet.h"
#include "CostReport.h"
#include "KeyboardGraph.h"
#include "LayoutSearch.h"
#include "Trie.h"

const char* const CostUsage =
    "usage: fivekeys-cost [options] LAYOUTS DICTIONARY TEXT...\n"
    "       fivekeys-cost --optimize [options] DICTIONARY TEXT...\n"
    "Counts the fewest presses (arrows and Enter) that type the texts on the layouts file, letter by\n"
    "letter and with the word list. Files are UTF-8 unless --cp1251; the dictionary is the program's\n"
    "code page 1251 word list.\n"
    "  --fold         lower case, words of letters and inner hyphens, one space after each word\n"
    "  --cp1251       the texts are in code page 1251\n"
    "  --json         the figures as JSON\n"
    "  --keys         print the cheapest presses instead of the figures, one line per word\n"
    "  --svg FILE     write a heat map of the presses per key\n"
    "  --top N        how many moves and words to list (10)\n"
    "--optimize searches a layout for the folded texts and writes it (to --out FILE, default stdout):\n"
    "  --minutes M    how long to search (5)      --threads T  searches side by side (2)\n"
    "  --seed S       random seed (1)             --max-keys K longest key line, 35..99 (60)\n"
    "  --start FILE   go on from this layouts file's first layout, cooler\n";

namespace {
struct Options {
  bool fold = false, cp1251 = false, json = false, keys = false, optimize = false;
  std::string svg, out;
  int top = 10;
  SearchSettings search;
  std::vector<std::string> files;
};

int NumberArg(const std::vector<std::string>& args, std::size_t& i, int low, int high) {
  if (i + 1 >= args.size()) throw CostError(args[i] + " needs a value\n" + CostUsage, 2);
  const std::string& v = args[++i];
  std::size_t used = 0;
  int n = 0;
  try {
    n = std::stoi(v, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != v.size() || used == 0 || n < low || n > high)
    throw CostError(args[i - 1] + " wants a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not \"" + v + "\"", 2);
  return n;
}

std::string StringArg(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw CostError(args[i] + " needs a value\n" + CostUsage, 2);
  return args[++i];
}

Options Parse(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--fold") o.fold = true;
    else if (a == "--cp1251") o.cp1251 = true;
    else if (a == "--json") o.json = true;
    else if (a == "--keys") o.keys = true;
    else if (a == "--optimize") o.optimize = true;
    else if (a == "--svg") o.svg = StringArg(args, i);
    else if (a == "--out") o.out = StringArg(args, i);
    else if (a == "--start") o.search.start = StringArg(args, i);
    else if (a == "--top") o.top = NumberArg(args, i, 0, 1000);
    else if (a == "--minutes") o.search.minutes = NumberArg(args, i, 0, 600);
    else if (a == "--threads") o.search.threads = NumberArg(args, i, 1, 64);
    else if (a == "--seed") o.search.seed = NumberArg(args, i, 0, 1 << 30);
    else if (a == "--max-keys") o.search.maxKeys = NumberArg(args, i, 35, 99);
    else if (a == "--") o.files.insert(o.files.end(), args.begin() + i + 1, args.end()), i = args.size();
    else if (a.size() > 1 && a[0] == '-') throw CostError("unknown option " + a + "\n" + CostUsage, 2);
    else o.files.push_back(a);
  }
  std::size_t need = o.optimize ? 2 : 3;
  if (o.files.size() < need) throw CostError(std::string("too few files\n") + CostUsage, 2);
  return o;
}

void LoadDictionaryFile(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec) || !std::ifstream(path, std::ios::binary))
    throw CostError(path + ": cannot open the dictionary", 1);
  ClearDictionary();
  LoadDictionary(path.c_str());
}

// The texts, one after the other, in code page 1251, folded when asked.
AnsiString LoadTexts(const Options& o, std::size_t first) {
  AnsiString all;
  for (std::size_t i = first; i < o.files.size(); ++i) {
    SourceText text = DecodeText(ReadWholeFile(o.files[i]), o.cp1251, o.files[i]);
    AnsiString part = o.fold ? FoldText(text.bytes) : text.bytes;
    bool letters = false;
    for (char c : part) letters |= IsLetter(static_cast<unsigned char>(c));
    if (!letters) throw CostError(o.files[i] + ": no words to type (the text has no Russian letters)", 1);
    all += part;
  }
  return all;
}

int Measure(const Options& o, std::ostream& out, std::ostream& err) {
  std::string error;
  KeyboardGraph keyboard = ProbeKeyboard(o.files[0], error);
  if (!error.empty()) throw CostError(error, 1);
  LoadDictionaryFile(o.files[1]);
  AnsiString text = LoadTexts(o, 2);

  WordListIndex list;
  TypingCost withList(keyboard, &list);
  CostRun run = withList.Run(text, true);
  if (run.characters == 0) throw CostError(o.files[2] + ": no key of " + o.files[0] + " types any of it", 1);
  if (o.keys) {
    std::size_t pending = 0;
    WalkPresses(keyboard, withList.Start(), run, [&](const Press& p) { out << (pending++ ? " " : "") << PressName(p.key); },
                [&](std::size_t) {
                  if (pending) out << "\n";
                  pending = 0;
                });
    return 0;
  }
  CostRun letters = TypingCost(keyboard, nullptr).Run(text, false);
  CostReport report = MakeReport(keyboard, withList.Start(), letters, run, static_cast<std::size_t>(o.top));
  report.layoutPath = o.files[0];
  for (std::size_t i = 2; i < o.files.size(); ++i) report.textPath += (i > 2 ? " " : "") + o.files[i];
  if (o.json)
    PrintJson(out, report, keyboard);
  else
    PrintText(out, report, keyboard);
  if (!o.svg.empty()) {
    std::ofstream svg(o.svg, std::ios::binary);
    svg << HeatMapSvg(report, keyboard);
    if (!svg) throw CostError(o.svg + ": cannot write the picture", 1);
  }
  return 0;
}
}  // namespace

int RunCostCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << CostUsage;
    return 0;
  }
  Options o = Parse(args);
  BuildAlphabet();
  if (!o.optimize) return Measure(o, out, err);
  Options training = o;
  training.fold = true;
  LoadDictionaryFile(o.files[0]);
  AnsiString text = LoadTexts(training, 1);
  return RunLayoutSearch(text, o.search, o.out, out, err);
}
