/*
 * Turns the command line into Options and takes one of three ways: Measure counts the presses for
 * texts on a layouts file, --optimize passes one folded text to RunLayoutSearch, and --choose
 * passes split texts and candidate words to RunDictionarySearch. The positional files mean
 * something else in each way, so the loaders are told where the texts begin or read a fixed place.
 * Wrong input ends in a CostError, with 2 for a bad command line and 1 for a file that does not
 * serve. The alphabet is built after parsing and before a text or word list is read.
 */
#include "CostCommand.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Alphabet.h"
#include "CostOutput.h"
#include "CostReport.h"
#include "DictionaryLoad.h"
#include "DictionarySearch.h"
#include "KeyboardGraph.h"
#include "LayoutFile.h"
#include "LayoutSearch.h"
#include "TextSource.h"
#include "Trie.h"
#include "WholeFile.h"

// Also appended to command-line errors, which is why it ends in a newline. The ranges and defaults
// quoted here are plain text: those in force stand in Parse, Options and the settings types, so a
// change there needs one here.
const char* const CostUsage =
    "usage: fivekeys-cost [options] LAYOUTS DICTIONARY TEXT...\n"
    "       fivekeys-cost --optimize [options] DICTIONARY TEXT...\n"
    "       fivekeys-cost --choose [options] CANDIDATES TEXT...\n"
    "Counts the fewest presses (arrows and Enter) that type the texts on the layouts file, letter by\n"
    "letter and with the word list. Files are UTF-8 unless --cp1251; the dictionary is the program's\n"
    "code page 1251 word list.\n"
    "  --fold         lower case, words of letters and inner hyphens, one space after each word\n"
    "  --cp1251       the texts are in code page 1251\n"
    "  --json         the figures as JSON\n"
    "  --keys         print the cheapest presses instead of the figures, one line per word\n"
    "  --svg FILE     write a heat map of the presses per key\n"
    "  --top N        how many moves and words to list (10)\n"
    "  --return-to-letters  count as the program does with that setting: a mark and the space on the\n"
    "                 figures layout show the layout it was reached from again\n"
    "  --extra-keys=LIST  the program's extra command keys on every layout (speak, new, erase-word,\n"
    "                 send), which take room as they do in the window\n"
    "  --scan=one|two count scan steps instead (each next and each select, from the top row after every\n"
    "                 press): the same count for one switch, whose nexts the clock makes, and for two;\n"
    "                 with --optimize and --choose, search for it\n"
    "  --predict=cursor  the program's predicting cursor ([predict] cursor = on): after every press\n"
    "                 that types, the cursor waits on the likeliest next key; with --optimize, search for it\n"
    "  --predict=scan=N  with --scan, the program's predicting scan ([predict] scan = N): after every\n"
    "                 press that types, the N likeliest next keys are marked first, one step each\n"
    "--optimize searches a layout for the folded texts and writes it (to --out FILE, default stdout):\n"
    "  --minutes M    how long to search (5)      --threads T  searches side by side (2)\n"
    "  --seed S       random seed (1)             --max-keys K longest key line, 35..99 (60)\n"
    "  --start FILE   go on from this layouts file's first layout, cooler\n"
    "  --with FILE    keep this layouts file's third and later layouts after the searched two\n"
    "--choose picks a dictionary from the candidate words (one a line) and a layout with it, for the folded\n"
    "texts; every --every'th block of 40 lines of each text is kept apart to validate the choice. It writes\n"
    "the layouts to --out FILE and the dictionary to --words FILE; --minutes, --threads, --seed, --start,\n"
    "--max-keys, --scan and --with as above, and:\n"
    "  --seconds S    how long to search, in seconds instead of minutes\n"
    "  --rounds R     dictionary passes, each followed by a layout anneal (4)\n"
    "  --min-count C  the first dictionary: candidates the training text uses C times or more (2)\n"
    "  --start-words FILE  or the candidates that this dictionary (code page 1251) holds\n"
    "  --price P      presses on the training text a word must save to be kept (1)\n"
    "  --every N      validation blocks: every N'th (5)\n"
    "  -h, --help     this usage        --version    the version\n";

namespace {
struct Options {
  bool fold = false, cp1251 = false, json = false, keys = false, optimize = false, choose = false;
  bool returnToLetters = false;
  bool predictCursor = false;
  int scanGuesses = 0;
  std::string svg, out, words, startWords, with;
  // seconds stays -1 when --seconds is not given, which keeps a given 0 distinct from no value.
  int every = 5, seconds = -1;
  ChoiceSettings choice;
  int top = 10;
  SearchSettings search;
  ExtraKeys extras;
  // In order: layouts, dictionary and texts to measure; dictionary and texts for --optimize;
  // candidates and texts for --choose.
  std::vector<std::string> files;
};

// Moves `i` on to the value, so the loop in Parse goes on after it; from then on args[i - 1] is
// the option to name in an error.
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
  // stoi stops at the first character that is no digit, so "5x" gives 5 with used = 1 and fails
  // against the size of 2. An empty value has size 0 and matches used = 0, hence the separate test
  // for 0.
  if (used != v.size() || used == 0 || n < low || n > high)
    throw CostError(args[i - 1] + " wants a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not \"" + v + "\"", 2);
  return n;
}

std::string StringArg(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw CostError(args[i] + " needs a value\n" + CostUsage, 2);
  return args[++i];
}

// --scan=one, --scan=two, or the same with the value as the next argument.
PressPrice ScanArg(const std::vector<std::string>& args, std::size_t& i) {
  const std::string value = args[i] == "--scan" ? StringArg(args, i) : args[i].substr(7);
  if (value == "one") return PressPrice{PressPrice::Way::ScanOne};
  if (value == "two") return PressPrice{PressPrice::Way::ScanTwo};
  throw CostError("--scan wants one or two, not \"" + value + "\"", 2);
}

// --extra-keys=speak,new or the list as the next argument: the names the program's settings take.
ExtraKeys ExtraKeysArg(const std::vector<std::string>& args, std::size_t& i) {
  const std::string list = args[i] == "--extra-keys" ? StringArg(args, i) : args[i].substr(13);
  ExtraKeys keys;
  std::size_t from = 0;
  // With <= the loop also looks at an empty name at the end: in "speak," the comma is at 5, from
  // becomes 6, equal to the size, and the empty rest is looked up too. Without a further comma,
  // from ends at size + 1 and the loop stops.
  while (from <= list.size()) {
    std::size_t comma = std::min(list.find(',', from), list.size());
    std::string name = list.substr(from, comma - from);
    // For a name of spaces alone, npos as the count clears the string, and npos + 1 in the next
    // line wraps to 0, which is a valid place in an empty string.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    KeyRole role;
    // A repeated name is refused, and the keys keep the order in which the list gives them.
    if (!ExtraKeyNamed(name, role) || std::find(keys.begin(), keys.end(), role) != keys.end())
      throw CostError("--extra-keys wants a list of speak, new, erase-word, send, each once, not \"" + list + "\"", 2);
    keys.push_back(role);
    from = comma + 1;
  }
  return keys;
}

// --predict=cursor or --predict=scan=N, or the value as the next argument: the cursor, or N.
void PredictArg(const std::vector<std::string>& args, std::size_t& i, bool& cursor, int& guesses) {
  const std::string value = args[i] == "--predict" ? StringArg(args, i) : args[i].substr(10);
  if (value == "cursor") {
    cursor = true;
    return;
  }
  // Six characters leave room for one digit: "scan=3" gives 3, while "scan=10" has seven and is
  // refused. "scan=0" is the same as no guesses.
  if (value.size() == 6 && value.rfind("scan=", 0) == 0 && value[5] >= '0' && value[5] <= '5') {
    guesses = value[5] - '0';
    return;
  }
  throw CostError("--predict wants cursor or scan=N (N 0..5), not \"" + value + "\"", 2);
}

Options Parse(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Whole names are compared, and options with an = form also by prefix. After "--" the
    // remaining arguments are files even if they begin with a dash, and setting i to the size ends
    // the loop. A single "-" passes as a file name, since the test for unknown options wants more
    // than one character.
    if (a == "--fold") o.fold = true;
    else if (a == "--cp1251") o.cp1251 = true;
    else if (a == "--json") o.json = true;
    else if (a == "--keys") o.keys = true;
    else if (a == "--return-to-letters") o.returnToLetters = true;
    else if (a == "--optimize") o.optimize = true;
    else if (a == "--choose") o.choose = true;
    else if (a == "--words") o.words = StringArg(args, i);
    else if (a == "--start-words") o.startWords = StringArg(args, i);
    else if (a == "--rounds") o.choice.rounds = NumberArg(args, i, 1, 100);
    else if (a == "--min-count") o.choice.minCount = NumberArg(args, i, 1, 1000000);
    else if (a == "--price") o.choice.wordPrice = NumberArg(args, i, 0, 1000000);
    else if (a == "--seconds") o.seconds = NumberArg(args, i, 0, 36000);
    else if (a == "--every") o.every = NumberArg(args, i, 2, 1000);
    else if (a == "--svg") o.svg = StringArg(args, i);
    else if (a == "--out") o.out = StringArg(args, i);
    else if (a == "--start") o.search.start = StringArg(args, i);
    else if (a == "--with") o.with = StringArg(args, i);
    else if (a == "--scan" || a.rfind("--scan=", 0) == 0) o.search.price = ScanArg(args, i);
    else if (a == "--predict" || a.rfind("--predict=", 0) == 0) PredictArg(args, i, o.predictCursor, o.scanGuesses);
    else if (a == "--top") o.top = NumberArg(args, i, 0, 1000);
    else if (a == "--extra-keys" || a.rfind("--extra-keys=", 0) == 0) o.extras = ExtraKeysArg(args, i);
    else if (a == "--minutes") o.search.minutes = NumberArg(args, i, 0, 600);
    else if (a == "--threads") o.search.threads = NumberArg(args, i, 1, 64);
    else if (a == "--seed") o.search.seed = NumberArg(args, i, 0, 1 << 30);
    else if (a == "--max-keys") o.search.maxKeys = NumberArg(args, i, 35, 99);
    else if (a == "--") o.files.insert(o.files.end(), args.begin() + i + 1, args.end()), i = args.size();
    else if (a.size() > 1 && a[0] == '-') throw CostError("unknown option " + a + "\n" + CostUsage, 2);
    else o.files.push_back(a);
  }
  // --scan replaces the whole PressPrice, so the prediction settings are kept aside during the
  // loop and put in here; otherwise --predict before --scan would be lost.
  o.search.price.predictCursor = o.predictCursor;
  o.search.price.scanGuesses = o.scanGuesses;
  if (o.scanGuesses > 0 && (o.optimize || o.choose))
    throw CostError("--predict=scan is counted, not searched for: not with --optimize or --choose\n" + std::string(CostUsage), 2);
  if (o.choose && o.predictCursor) throw CostError("--choose does not search for --predict\n" + std::string(CostUsage), 2);
  std::size_t need = o.optimize || o.choose ? 2 : 3;
  if (o.files.size() < need) throw CostError(std::string("too few files\n") + CostUsage, 2);
  if (o.choose && (o.out.empty() || o.words.empty()))
    throw CostError(std::string("--choose writes two files: give --out and --words\n") + CostUsage, 2);
  return o;
}

void LoadDictionaryFile(const std::string& path) {
  std::error_code ec;
  // A directory can open as a stream on some platforms, so it is tested for separately; the
  // error_code form keeps a missing path from throwing a filesystem error. Both tests come before
  // the clearing, so a bad path leaves the loaded dictionary as it was.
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
    // Tested file by file, after folding, so that the error can name the text with nothing to type
    // even when the others are good.
    if (!letters) throw CostError(o.files[i] + ": no words to type (the text has no Russian letters)", 1);
    all += part;
  }
  return all;
}

// The candidate words: each line a word of lower-case letters with at least one letter of case; any
// other line (a name in capitals, a character the code page lacks) is left out.
std::vector<AnsiString> LoadCandidates(const Options& o) {
  // The path is always the first positional file, so a caller with another word list passes a copy
  // of the options with that file in first place.
  const std::string& path = o.files[0];
  std::string raw = ReadWholeFile(path);
  std::vector<AnsiString> words;
  std::size_t start = 0;
  while (start < raw.size()) {
    std::size_t end = raw.find('\n', start);
    if (end == std::string::npos) end = raw.size();
    std::string line = raw.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.substr(0, line.find_first_of(" \t"));  // a dictionary's count after its word is no part of it
    SourceText word = DecodeText(line, o.cp1251, path);
    bool fits = word.lost == 0 && !word.bytes.empty(), cased = false;
    // A hyphen does not count towards `cased`, so a line of hyphens alone is left out whatever
    // IsLetter says of them. One unfit character is enough to drop the whole line.
    for (char c : word.bytes) {
      unsigned char b = static_cast<unsigned char>(c);
      fits &= IsLetter(b) && ToLower(b) == b;
      cased |= b != kHyphen;
    }
    // Words go in as the file orders them, and a repeated word is added again.
    if (fits && cased) words.push_back(word.bytes);
  }
  if (words.empty()) throw CostError(path + ": no candidate words (lower-case Russian words, one a line)", 1);
  return words;
}

// The texts split for --choose: every every'th block of 40 lines goes to validation, the rest to training.
void LoadSplitTexts(const Options& o, AnsiString& training, AnsiString& validation) {
  constexpr int kBlockLines = 40;
  for (std::size_t i = 1; i < o.files.size(); ++i) {
    SourceText text = DecodeText(ReadWholeFile(o.files[i]), o.cp1251, o.files[i]);
    AnsiString parts[2];
    // Counted afresh in each file, so a text's blocks do not depend on the texts before it.
    long line = 0;
    for (std::size_t at = 0; at < text.bytes.size();) {
      std::size_t end = text.bytes.find('\n', at);
      end = end == AnsiString::npos ? text.bytes.size() : end + 1;
      parts[(line++ / kBlockLines) % o.every == o.every - 1] += text.bytes.substr(at, end - at);
      at = end;
    }
    // Folding waits until after the split, since folded text is words with single spaces and has
    // no lines left to count.
    training += FoldText(parts[0]);
    validation += FoldText(parts[1]);
  }
  if (training.empty() || validation.empty())
    throw CostError("the texts are too short to keep a validation part apart: no words on one side", 1);
}

// The layouts after the first two of a layouts file, for a search to keep after the two it varies.
LayoutFile KeptLayouts(const std::string& path) {
  std::string error;
  KeyboardGraph probe = ProbeKeyboard(path, error);  // the program's own reader and sizes decide
  if (!error.empty()) throw CostError(error, 1);
  LayoutFile file = ReadLayoutFile(path, probe.frameWidth, probe.frameHeight);
  if (file.layouts.size() < 3) throw CostError(path + ": --with keeps the third and later layouts; it has none", 1);
  // Names and layouts are matched by index, so both lose the same two entries; the size test above
  // leaves at least one layout.
  file.names.erase(file.names.begin(), file.names.begin() + 2);
  file.layouts.erase(file.layouts.begin(), file.layouts.begin() + 2);
  return file;
}

int Measure(const Options& o, std::ostream& out, std::ostream& err) {
  std::string error;
  KeyboardGraph keyboard = ProbeKeyboard(o.files[0], error, o.extras);
  if (!error.empty()) throw CostError(error, 1);
  LoadDictionaryFile(o.files[1]);
  AnsiString text = LoadTexts(o, 2);

  const PressPrice& price = o.search.price;
  WordListIndex list;
  TypingCost withList(keyboard, &list, price, o.returnToLetters);
  CostRun run = withList.Run(text, true);
  // Stops here so that no figures per character are made from a count of zero.
  if (run.characters == 0) throw CostError(o.files[2] + ": no key of " + o.files[0] + " types any of it", 1);
  if (o.keys) {
    // Counts the presses printed on the current line: a space goes before each but the first, and
    // the end of a word with no presses prints no empty line. This way returns before the report,
    // so --json and --svg have no effect with --keys.
    std::size_t pending = 0;
    WalkPresses(keyboard, withList.Start(), run, price, [&](const Press& p) { out << (pending++ ? " " : "") << PressName(p.key); },
                [&](std::size_t) {
                  if (pending) out << "\n";
                  pending = 0;
                });
    return 0;
  }
  // The same text without the word list, for the report to set beside the run above.
  CostRun letters = TypingCost(keyboard, nullptr, price, o.returnToLetters).Run(text, false);
  CostReport report = MakeReport(keyboard, withList.Start(), letters, run, static_cast<std::size_t>(o.top), price);
  report.layoutPath = o.files[0];
  for (std::size_t i = 2; i < o.files.size(); ++i) report.textPath += (i > 2 ? " " : "") + o.files[i];
  if (o.json)
    PrintJson(out, report, keyboard);
  else
    PrintText(out, report, keyboard);
  if (!o.svg.empty()) {
    WriteWholeFile(o.svg, HeatMapSvg(report, keyboard), "the picture");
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
  // Read before the search begins, so an unfit file ends the command at once. It must also come
  // before the copy into o.choice.layout below, which would otherwise lack these layouts.
  if (!o.with.empty()) o.search.with = KeptLayouts(o.with);
  // Tested ahead of --optimize, so --choose wins when both are given.
  if (o.choose) {
    AnsiString training, validation;
    LoadSplitTexts(o, training, validation);
    o.choice.layout = o.search;
    // --seconds wins over --minutes, even as 0; without it, --minutes 2 gives 120.
    o.choice.seconds = o.seconds >= 0 ? o.seconds : o.search.minutes * 60.0;
    if (!o.startWords.empty()) {
      // Changes a copy, because this dictionary is in code page 1251 whatever the candidates are
      // in, and `o` must still name the candidates file for the call below.
      Options given = o;
      given.files = {o.startWords};
      given.cp1251 = true;
      o.choice.startWords = LoadCandidates(given);
    }
    return RunDictionarySearch(training, validation, LoadCandidates(o), o.choice, o.out, o.words, err);
  }
  if (!o.optimize) return Measure(o, out, err);
  // The search works on folded text whether or not --fold was given, so folding is switched on in
  // a copy. No layouts file comes first here: the dictionary is file 0 and the texts begin at 1,
  // where Measure has them at 1 and 2.
  Options training = o;
  training.fold = true;
  LoadDictionaryFile(o.files[0]);
  AnsiString text = LoadTexts(training, 1);
  return RunLayoutSearch(text, o.search, o.out, out, err);
}
