/*
 * Prices the folded text with the word list, gives each thread a key line to start from, hands the
 * lines to the annealer and writes the best one as a layouts file. The order matters: the grids
 * and the cost must exist before a start line can be checked or priced. A start file that fails
 * its checks ends the run with CostError before any annealing.
 */
#include "LayoutSearch.h"

#include <algorithm>
#include <random>
#include <vector>

#include "Annealer.h"
#include "CostError.h"
#include "FoldedCost.h"
#include "LayoutFile.h"
#include "WholeFile.h"

namespace {
// A start of its own for each thread past the first: the symbols shuffled, on 7 columns.
KeyLine ShuffledLine(const SearchSettings& settings, int thread) {
  KeyLine line;
  line.keys = KeyLineSymbols();
  // The same seed and thread number give the same start, while the threads of one run differ: seed
  // 1 gives threads 1 and 2 the values 104730 and 104731.
  std::mt19937 random(settings.seed * 104729 + thread);
  std::shuffle(line.keys.begin(), line.keys.end(), random);
  line.cols = 7;
  return line;
}
}  // namespace

KeyLine ReadStartLine(const std::string& path, const LayoutGrids& grids, const SearchSettings& settings) {
  LayoutFile file = ReadLayoutFile(path, grids.frameWidth, grids.frameHeight);
  if (!file.error.empty() || file.layouts.empty()) throw CostError(path + ": not a layouts file to start from", 1);
  KeyLine given;
  given.keys = file.layouts[0].keys;
  given.cols = file.layouts[0].cols;
  const AnsiString symbols = KeyLineSymbols();
  // Each symbol must stand in the line at least once. The line may be longer than the symbol set,
  // since keys can repeat, but not longer than maxKeys.
  for (char c : symbols)
    if (given.keys.find(c) == AnsiString::npos || given.cols < settings.minCols || given.cols > settings.maxCols ||
        given.keys.size() > static_cast<std::size_t>(settings.maxKeys) || given.keys.size() < symbols.size())
      throw CostError(path + ": its first layout is not a lower-case key line the search can go on from", 1);
  return given;
}

int RunLayoutSearch(const AnsiString& foldedText, const SearchSettings& settings, const std::string& outPath,
                    std::ostream& out, std::ostream& err) {
  WordListIndex list;
  const FoldedCost cost = FoldedCostWithList(foldedText, list, settings.price);
  err << "fivekeys-cost: " << cost.Words().size() << " distinct words, " << cost.Characters()
      << " characters; reading the grids..." << std::endl;
  LayoutGrids grids(settings);

  const KeyLine example = ExampleLine();  // the shipped alphabetical layout
  err << "fivekeys-cost: the alphabetical 11-column layout costs " << LineKspc(grids, cost, example) << " "
      << settings.price.Unit() << " per character with the word list" << std::endl;

  KeyLine given;
  if (!settings.start.empty()) given = ReadStartLine(settings.start, grids, settings);
  std::vector<KeyLine> starts;
  // With a given line, every thread starts from it; otherwise thread 0 takes the shipped line and
  // the rest take shuffled ones.
  for (int t = 0; t < settings.threads; ++t)
    starts.push_back(!given.keys.empty() ? given : t == 0 ? example : ShuffledLine(settings, t));
  // A given line starts 20 times cooler, so that the anneal refines it rather than wandering far
  // from it.
  const double hot = settings.start.empty() ? 0.03 : 0.0015;  // presses (or scan steps) per character
  const KeyLine best = AnnealLayouts(grids, cost, starts, settings.minutes * 60.0, hot, settings, err);
  const std::string file = KeyLineFile(best, settings.with);
  if (outPath.empty())
    out << file;
  else
    WriteWholeFile(outPath, file, "the layout");
  return 0;
}
