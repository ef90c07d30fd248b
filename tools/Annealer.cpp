/*
 * Searches for a key line that takes few presses per character, by simulated annealing.
 * AnnealLayouts starts a thread per start line, and each thread builds its own TAnnealer, whose
 * Run loops through Neighbour, Score and the choice to accept or refuse. Word costs travel inside
 * the Candidate, so the line accepted last is what the next Score builds on. The threads share the
 * grids and the cost by const reference and write to result slots of their own; a mutex guards the
 * progress stream, and the results are compared after the joins.
 */
#include "Annealer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "Ansi.h"
#include "Progress.h"

namespace {
// Until Score fills it in, a candidate has a kspc far worse than a real line's and no costs; empty
// costs tell Score that there is nothing to build on.
struct Candidate : KeyLine {
  Candidate() = default;
  explicit Candidate(const KeyLine& line) : KeyLine(line) {}
  double kspc = 1e9;
  std::vector<int> costs;  // FoldedCost::SolveWords of this candidate
};
}  // namespace

double LineKspc(const LayoutGrids& grids, const FoldedCost& cost, const KeyLine& line) {
  LayoutGraph g;
  grids.Fill(line, g);
  return double(cost.Presses(g, true)) / cost.Characters();
}

namespace {
class TAnnealer {
 public:
  // Each thread gets a random sequence of its own: seed 1 gives 7919 for thread 0 and 7920 for
  // thread 1.
  TAnnealer(const LayoutGrids& geometries, const FoldedCost& cost, const SearchSettings& settings, int thread)
      : geometries_(geometries), cost_(cost), settings_(settings), random_(settings.seed * 7919 + thread) {}

  // Scores `c`; when it is `from` with a few keys changed, only the words that use them are solved again.
  double Score(Candidate& c, const Candidate* from = nullptr) {
    geometries_.Fill(c, graph_);
    ++evaluated;
    std::uint64_t changed = 0;
    // Costs carry over only while the grid keeps its shape: another column count or line length
    // moves keys whose characters did not change.
    bool partial = from && from->cols == c.cols && from->keys.size() == c.keys.size() && !from->costs.empty();
    // A replaced key marks both its old and its new character, since words with either one may now
    // cost something else.
    for (std::size_t i = 0; partial && i < c.keys.size(); ++i)
      if (c.keys[i] != from->keys[i]) changed |= FoldedCost::Bit(c.keys[i]) | FoldedCost::Bit(from->keys[i]);
    // Words are costed from space key to space key, so a changed space key touches them all and
    // may also change the size of the cost tables.
    if (partial && !(changed & FoldedCost::Bit(' '))) {
      const std::vector<std::uint64_t>& masks = cost_.Masks();
      redo_.assign(masks.size(), false);
      for (std::size_t w = 0; w < masks.size(); ++w) redo_[w] = (masks[w] & changed) != 0;
      c.costs = from->costs;
      cost_.SolveWords(graph_, true, c.costs, &redo_);
    } else {
      cost_.SolveWords(graph_, true, c.costs, nullptr);
    }
    return c.kspc = double(cost_.Combine(graph_, c.costs)) / cost_.Characters();
  }

  // A small change: two keys trade places, a repeated key changes its character, a repeat is added or
  // dropped, or the column count moves by one.
  Candidate Neighbour(const Candidate& c) {
    Candidate n = c;
    const AnsiString symbols = KeyLineSymbols();
    // `size` must be at least 1, as 0 - 1 wraps round to the largest size_t; hence the tests for
    // empty repeats below.
    auto pick = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random_); };
    int kind = std::uniform_int_distribution<int>(0, 99)(random_);
    std::vector<std::size_t> repeats;
    for (std::size_t i = 0; i < n.keys.size(); ++i)
      if (std::count(n.keys.begin(), n.keys.end(), n.keys[i]) > 1) repeats.push_back(i);
    // Of 100 draws 70 are swaps, 10 changes, 8 additions, 7 drops and 5 column moves. A kind that
    // cannot apply falls to a later branch: 75 without repeats adds a key if there is room. The
    // second condition sends a full line without repeats to swapping, where it would otherwise end
    // as a column move.
    if (kind < 70 || (kind < 95 && repeats.empty() && n.keys.size() >= static_cast<std::size_t>(settings_.maxKeys))) {
      std::swap(n.keys[pick(n.keys.size())], n.keys[pick(n.keys.size())]);
    } else if (kind < 80 && !repeats.empty()) {
      n.keys[repeats[pick(repeats.size())]] = symbols[pick(symbols.size())];
    } else if (kind < 88 && n.keys.size() < static_cast<std::size_t>(settings_.maxKeys)) {
      n.keys.insert(n.keys.begin() + pick(n.keys.size() + 1), symbols[pick(symbols.size())]);
    } else if (kind < 95 && !repeats.empty()) {
      n.keys.erase(n.keys.begin() + repeats[pick(repeats.size())]);
    } else {
      n.cols = std::clamp(n.cols + (pick(2) ? 1 : -1), settings_.minCols, settings_.maxCols);
    }
    // A repeat dropped or changed may take a character's last key: such a line cannot type the text.
    for (char s : symbols)
      if (n.keys.find(s) == AnsiString::npos) return c;
    return n;
  }

  // Anneals from `start` until `deadline`, from temperature `hot` down; calls `report` now and then.
  Candidate Run(Candidate start, std::chrono::steady_clock::time_point deadline, double hot,
                const std::function<void(const Candidate&, const Candidate&, double)>& report) {
    auto begin = std::chrono::steady_clock::now();
    const double total = std::chrono::duration<double>(deadline - begin).count();
    Candidate now = start, best = start;
    Score(now);
    best = now;
    auto lastReport = begin;
    const double cold = std::min(hot, 0.0002);  // presses per character
    for (;;) {
      auto t = std::chrono::steady_clock::now();
      double done = total > 0 ? std::chrono::duration<double>(t - begin).count() / total : 1;
      if (done >= 1) break;
      // Cools geometrically: from 0.02 down to 0.0002, the temperature halfway through the time is
      // 0.02 * 0.1 = 0.002.
      double temperature = hot * std::pow(cold / hot, done);
      Candidate next = Neighbour(now);
      Score(next, &now);
      double delta = next.kspc - now.kspc;
      // A worse line gets in by chance, so the search can leave a local minimum: 0.001 worse at
      // temperature 0.002 passes with exp(-0.5), about 61 times in 100.
      if (delta <= 0 || std::uniform_real_distribution<double>(0, 1)(random_) < std::exp(-delta / temperature))
        now = next;
      if (now.kspc < best.kspc) best = now;
      if (t - lastReport > std::chrono::seconds(15)) {
        report(now, best, temperature);
        lastReport = t;
      }
    }
    return best;
  }

  long long evaluated = 0;

 private:
  const LayoutGrids& geometries_;
  const FoldedCost& cost_;
  SearchSettings settings_;
  std::mt19937 random_;
  LayoutGraph graph_;
  std::vector<bool> redo_;
};


}  // namespace

KeyLine AnnealLayouts(const LayoutGrids& grids, const FoldedCost& cost, const std::vector<KeyLine>& starts, double seconds,
                      double hot, const SearchSettings& settings, std::ostream& err) {
  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  // Sized before the threads start and not resized after, so each thread can write its own element
  // without a lock.
  std::vector<Candidate> results(starts.size());
  std::vector<long long> evaluated(starts.size());
  std::mutex print;
  std::vector<std::thread> threads;
  for (int t = 0; t < static_cast<int>(starts.size()); ++t)
    threads.emplace_back([&, t] {
      TAnnealer annealer(grids, cost, settings, t);
      results[t] = annealer.Run(Candidate(starts[t]), deadline, hot,
                                [&](const Candidate& now, const Candidate& best, double temperature) {
                                  std::lock_guard<std::mutex> lock(print);
                                  char line[200];
                                  std::snprintf(line, sizeof line,
                                                "%s search %d: %lld tried, temperature %.5f, now %.4f, best %.4f (%d columns, %zu keys)",
                                                Clock(started).c_str(), t, annealer.evaluated, temperature, now.kspc,
                                                best.kspc, best.cols, best.keys.size());
                                  err << line << std::endl;
                                });
      evaluated[t] = annealer.evaluated;
    });
  for (std::thread& t : threads) t.join();
  // `starts` must not be empty, for the result is dereferenced at once; among equals the earliest
  // start wins.
  const Candidate& best = *std::min_element(results.begin(), results.end(),
                                            [](const Candidate& a, const Candidate& b) { return a.kspc < b.kspc; });
  long long tried = 0;
  for (long long n : evaluated) tried += n;
  err << "fivekeys-cost: " << tried << " layouts tried; best " << best.kspc << " " << cost.Price().Unit()
      << " per character with the word list, "
      << best.cols << " columns, " << best.keys.size() << " keys: \"" << Utf8(best.keys) << "\"" << std::endl;
  return best;
}
