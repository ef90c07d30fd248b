/*
 * Finds the cheapest way to type a text as a shortest path through keyboard states. The text is
 * cut into units, each a run of letters with what follows it; within a unit, ways are extended by
 * switching layouts, typing a byte or taking a list item. Solved units are remembered by unit and
 * entry state, so repeated words are not searched again. Run then chains the units, keeping the
 * cheapest way to each state, and can trace the winning path back.
 */
#include "TypingCost.h"

#include <algorithm>
#include <cassert>
#include <climits>

#include "Alphabet.h"
#include "Completion.h"
#include "Grid.h"
#include "Letters.h"
#include "Predict.h"
#include "Strings.h"
#include "Trie.h"

namespace {
// Collects what the listing adds, as the word list's items would hold it.
class TCollected : public TStrings {
 public:
  void Clear() override { items.clear(); }
  void Add(const AnsiString& s) override { items.push_back(s); }
  int Count() const override { return static_cast<int>(items.size()); }
  AnsiString Get(int index) const override { return items.at(index); }
  std::vector<AnsiString> items;
};

}  // namespace

// ---- The word list ----

const std::vector<AnsiString>& WordListIndex::Listing(const AnsiString& prefix) {
  // Short prefixes are shared by many words and their listings are the dearest: those are kept.
  const bool keep = prefix.size() <= kKeptPrefix;
  // The key is lower case, so prefixes that differ only in case share one kept listing.
  const AnsiString lower = LowerCase(prefix);
  if (keep) {
    auto found = listings_.find(lower);
    if (found != listings_.end()) return found->second;
  }
  TCollected list;
  ShowCompletions(prefix, &list);
  // A longer prefix's listing lives in scratch_ only until the next such call, so the caller has
  // to copy it if it is to last.
  if (!keep) return scratch_ = std::move(list.items);
  return listings_.emplace(lower, std::move(list.items)).first->second;
}

const WordListIndex::Options& WordListIndex::For(const AnsiString& run) {
  auto found = options_.find(run);
  if (found != options_.end()) return found->second;
  // Slot i holds the items worth taking once i letters are typed. Slot 0 stays empty, as do the
  // slots from `longest` on.
  Options options(run.size() + 1);
  // Only a dictionary word that the run begins with can stand for some of its letters; past the
  // longest such word no listing can help.
  std::size_t longest = 0;
  TrieNode* node = Root;
  for (std::size_t k = 0; node && k < run.size(); ++k) {
    int letter = LetterIndex(static_cast<unsigned char>(run[k]));
    // A byte that is no letter, or a missing child, ends the walk and leaves `longest` at the last
    // whole word met.
    node = letter < 0 ? nullptr : FindChild(node->id, letter);
    if (node && node->isWord) longest = k + 1;
  }
  std::vector<AnsiString> items;
  bool complete = false;  // the last listing held every completion, not just the first 100
  // Only a prefix of at least one letter lists anything in the running program: after a space the
  // list is empty, and nothing fills it before the first letter.
  for (std::size_t i = 1; i < longest; ++i) {
    if (complete) {
      // The completions of a longer prefix are those of the shorter one that begin with it, in the
      // same order, as the listing walks the trie in order.
      std::vector<AnsiString> narrower;
      for (const AnsiString& item : items)
        if (item.size() >= i && SameLetters(item, run, i)) narrower.push_back(item);
      items = std::move(narrower);
    } else {
      items = Listing(run.substr(0, i));
      // A listing of exactly kListLimit items counts as cut off, so the next prefix is listed
      // afresh; a shorter one is only narrowed from then on.
      complete = static_cast<int>(items.size()) < kListLimit;
    }
    if (complete && items.empty()) break;
    for (int j = 0; j < static_cast<int>(items.size()); ++j) {
      const AnsiString& item = items[j];
      // An item has to add at least one letter to those typed and must not run past the end of the
      // run.
      if (item.size() <= i || item.size() > run.size()) continue;
      // An item "да" fits a run beginning "да" as listed and one beginning "ДА" in capitals, but
      // "Да" in neither way. j stays the item's place in the list shown for this prefix, which its
      // price depends on.
      bool asListed = run.compare(0, item.size(), item) == 0;
      bool upper = run.compare(0, item.size(), UpperCase(item)) == 0;
      if (asListed || upper) options[i].push_back(Option{static_cast<int>(item.size()), j, asListed, upper});
    }
  }
  return options_.emplace(run, std::move(options)).first->second;
}

// Looks up only what For has already worked out; null for a run it has not been asked about.
const WordListIndex::Options* WordListIndex::Find(const AnsiString& run) const {
  auto found = options_.find(run);
  return found == options_.end() ? nullptr : &found->second;
}

// ---- Units ----

std::vector<AnsiString> SplitUnits(const AnsiString& text) {
  std::vector<AnsiString> units;
  std::size_t i = 0;
  // "да, нет" gives "да, " and "нет". Text that opens with non-letters gives a first unit with no
  // letters. Each round takes at least one byte, and the units joined together are the text again.
  while (i < text.size()) {
    std::size_t start = i;
    i += LetterRunLength(text, i);
    while (i < text.size() && !IsLetter(static_cast<unsigned char>(text[i]))) ++i;
    units.push_back(text.substr(start, i - start));
  }
  return units;
}

// ---- The search ----

TypingCost::TypingCost(const KeyboardGraph& keyboard, WordListIndex* list, PressPrice price, bool returnToLetters)
    : keyboard_(keyboard), list_(list), price_(price), typable_(256, false), returnToLetters_(returnToLetters) {
  // A byte counts as typable if at least one layout has a key for it. figures_ gets one entry per
  // layout, in the same order, so a layout's number indexes both.
  for (const LayoutGraph& layout : keyboard.layouts) {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
      if (!layout.charKeys[b].empty()) {
        typable_[b] = true;
        bytes += static_cast<char>(b);
      }
    figures_.push_back(IsFiguresLayout(bytes));
  }
}

// What typing byte `b` on the shown layout does to the rest of the state, as Group::Typed does it.
void TypingCost::AfterTyping(KeyboardState& state, unsigned char b) const {
  const int l = state.Shown();
  if (!returnToLetters_ || !figures_[l]) return;
  // A space right after a mark goes back to the layout the user came from, and the figures layout
  // becomes the one come from. The mark flag is cleared so that a second space does not switch
  // again.
  if (b == ' ' && state.MarkTyped()) {
    state.Show(state.CameFrom());
    state.SetCameFrom(l);
    state.SetMarkTyped(false);
    return;
  }
  // Only the byte typed last counts: one that is no mark clears the flag, so a later space stays
  // on this layout.
  state.SetMarkTyped(IsMark(static_cast<char>(b)));
}

int TypingCost::Rest(int l, const AnsiString& unit, std::size_t typed, int cell) {
  // The cursor stays on the pressed cell when prediction is off, when the user scans, or when this
  // layout does not predict.
  if (!price_.predictCursor || !price_.KeepsCursor() || !PredictsOn(l)) return cell;
  // After a non-letter the next word has not begun.
  const AnsiString word = typed <= LetterRunLength(unit) ? unit.substr(0, typed) : AnsiString();
  // The prediction depends only on the letters typed so far, so it is kept per word beginning; the
  // nearest cell also depends on the layout and the cursor and is sought each time.
  auto found = likeliest_.find(word);
  if (found == likeliest_.end()) found = likeliest_.emplace(word, LikeliestNext(word)).first;
  const LayoutGraph& layout = keyboard_.layouts[l];
  int rest = NearestCell(found->second, l == kCapitalsLayout, cell, [&](unsigned char b) -> const auto& {
    return layout.charKeys[b];
  }, [&](int from, int to) { return layout.Dist(from, to); });
  return rest >= 0 ? rest : cell;
}

const std::vector<int>& TypingCost::Guesses(int l, const AnsiString& unit, std::size_t typed) {
  static const std::vector<int> none;
  if (!price_.Guesses() || !PredictsOn(l)) return none;
  const AnsiString word = typed <= LetterRunLength(unit) ? unit.substr(0, typed) : AnsiString();
  // The layout's number leads the key, because the same letters can have different cells on
  // another layout.
  const AnsiString key = AnsiString(1, static_cast<char>(l)) + word;
  auto found = guesses_.find(key);
  if (found != guesses_.end()) return found->second;
  const LayoutGraph& layout = keyboard_.layouts[l];
  std::vector<int> cells = RankedCells(RankedNext(word), l == kCapitalsLayout, price_.scanGuesses,
                                       [&](unsigned char b) -> const auto& { return layout.charKeys[b]; });
  return guesses_.emplace(key, std::move(cells)).first->second;
}

int TypingCost::Priced(const KeyboardState& state, const std::vector<int>& guesses, int key, int price, Action& a) const {
  // Guesses cost nothing unless the last choice typed something and this layout has some to offer.
  if (!state.Guessing() || guesses.empty()) return price;
  if (a.kind == Action::Type)
    for (std::size_t g = 0; g < guesses.size(); ++g)
      if (guesses[g] == key) {
        a.guess = static_cast<std::int8_t>(g);
        return static_cast<int>(g) + 1;  // the nexts to it, and the select
      }
  // Other choices first step past all the guesses: with three of them, a key priced 5 costs 8.
  // This holds for layout switches and the word list too.
  a.skipped = static_cast<std::int8_t>(guesses.size());
  return static_cast<int>(guesses.size()) + price;
}

KeyboardState TypingCost::Start() const {
  return KeyboardState(keyboard_.layouts.size());
}

namespace {
// The cheapest ways found so far to each state at each position of a unit.
class TUnitSearch {
 public:
  struct Node {
    KeyboardState state;
    int cost;
    int prev;  // node id, -1 for the entry
    Action action;
  };

  explicit TUnitSearch(std::size_t positions) : at_(positions), index_(positions) {}

  // Keeps the way when it is the cheapest yet to `state` at `pos`; true when it is.
  bool Relax(std::size_t pos, const KeyboardState& state, int cost, int prev, Action action) {
    // One emplace both looks the state up and, if it is new, gives it the id its node is about to
    // take.
    auto [it, fresh] = index_[pos].emplace(state, static_cast<int>(nodes_.size()));
    if (fresh) {
      nodes_.push_back(Node{state, cost, prev, action});
      at_[pos].push_back(it->second);
      return true;
    }
    Node& node = nodes_[it->second];
    // On equal cost the first way found stays, and the caller is not told of a change, so its loop
    // can come to rest.
    if (node.cost <= cost) return false;
    // The node is changed in place and keeps its id, so links from later nodes to it stay right.
    node.cost = cost;
    node.prev = prev;
    node.action = action;
    return true;
  }

  const std::vector<int>& At(std::size_t pos) const { return at_[pos]; }
  const Node& Get(int id) const { return nodes_[id]; }

  Transition Extract(int id) const {
    Transition t;
    t.exit = nodes_[id].state;
    t.cost = nodes_[id].cost;
    for (int n = id; nodes_[n].prev != -1; n = nodes_[n].prev) {
      // Skipped bytes carry cell -1 and leave no action, though the walk still passes through
      // their nodes.
      if (nodes_[n].action.cell >= 0) t.actions.push_back(nodes_[n].action);
      if (nodes_[n].action.kind == Action::List) t.usedList = true;
    }
    std::reverse(t.actions.begin(), t.actions.end());
    return t;
  }

 private:
  std::vector<Node> nodes_;
  std::vector<std::vector<int>> at_;
  std::vector<std::unordered_map<KeyboardState, int>> index_;
};
}  // namespace

std::vector<Transition> TypingCost::SolveUnit(const AnsiString& unit, const KeyboardState& entry) {
  const std::size_t len = unit.size();
  const std::size_t run = LetterRunLength(unit);
  // A run of one letter has nothing left to complete after its first letter, so the list is not
  // asked.
  const WordListIndex::Options* options = list_ && run > 1 ? &list_->For(unit.substr(0, run)) : nullptr;
  const int layoutCount = static_cast<int>(keyboard_.layouts.size());
  // Position p means that p bytes are done, so a unit of len bytes has len + 1 positions.
  TUnitSearch search(len + 1);
  search.Relax(0, entry, 0, -1, Action{});
  for (std::size_t pos = 0; pos < len; ++pos) {
    // Switching layouts before the next character, as often as it pays.
    for (bool changed = true; changed;) {
      // A pass that found a cheaper way is repeated, since a state may have become cheaper after
      // its own switches were tried.
      changed = false;
      // Walked by index, as Relax can append states to this very list; the same pass then reaches
      // them too.
      for (std::size_t k = 0; k < search.At(pos).size(); ++k) {
        const int id = search.At(pos)[k];
        const KeyboardState state = search.Get(id).state;
        const int cost = search.Get(id).cost;
        const int l = state.Shown();
        const LayoutGraph& layout = keyboard_.layouts[l];
        for (int t = 0; t < layoutCount; ++t) {
          int key = layout.switchKey[t];
          if (key < 0) continue;
          KeyboardState next = state;
          next.Show(t);
          if (returnToLetters_) {
            next.SetCameFrom(l);
            next.SetMarkTyped(false);
          }
          if (price_.KeepsCursor()) next.SetCursor(l, key);
          // Only choices that type bring up guesses, so after a switch the next price is the plain
          // one.
          next.SetGuessing(false);
          Action a{Action::Switch, static_cast<std::uint8_t>(l), static_cast<std::int16_t>(key), 0};
          const int price = Priced(state, Guesses(l, unit, pos), key, price_.Key(layout, state.Cursor(l), key), a);
          changed |= search.Relax(pos, next, cost + price, id, a);
        }
      }
    }
    const unsigned char b = static_cast<unsigned char>(unit[pos]);
    // Costs here are final: switching has settled, and both typing and list items lead only to
    // later positions, so this list does not grow during the walk.
    for (int id : search.At(pos)) {
      const KeyboardState state = search.Get(id).state;  // a copy: Relax may move the nodes
      const int cost = search.Get(id).cost;
      const int l = state.Shown();
      const LayoutGraph& layout = keyboard_.layouts[l];
      const int cursor = state.Cursor(l);
      if (!typable_[b]) {
        // The byte costs nothing and leaves the state alone; Run counts it among the skipped.
        search.Relax(pos + 1, state, cost, id, Action{Action::Type, 0, -1, 0});  // no key types it: skipped
        continue;
      }
      const std::vector<int>& guesses = Guesses(l, unit, pos);
      // If the shown layout has no key for the byte, this way ends here; the states reached by
      // switching carry on. If several keys type it, each is tried, as they differ in price and in
      // where the cursor ends.
      for (int key : layout.charKeys[b]) {
        KeyboardState next = state;
        const int rest = Rest(l, unit, pos + 1, key);
        if (price_.KeepsCursor()) next.SetCursor(l, rest);
        if (price_.Guesses()) next.SetGuessing(true);
        AfterTyping(next, b);
        Action a{Action::Type, static_cast<std::uint8_t>(l), static_cast<std::int16_t>(key), 0,
                 static_cast<std::int16_t>(rest != key ? rest : -1)};
        const int price = Priced(state, guesses, key, price_.Key(layout, cursor, key), a);
        search.Relax(pos + 1, next, cost + price, id, a);
      }
      if (!options || pos >= run || layout.wordsKey < 0) continue;
      for (const WordListIndex::Option& o : (*options)[pos]) {
        // The capitals layout types items in capitals and the others type them as listed, so an
        // item must fit the text in the shown layout's form.
        if (!(l == kCapitalsLayout ? o.upper : o.asListed)) continue;
        KeyboardState next = state;
        const int rest = Rest(l, unit, static_cast<std::size_t>(o.length), layout.wordsKey);
        if (price_.KeepsCursor()) next.SetCursor(l, rest);
        if (price_.Guesses()) next.SetGuessing(true);
        Action a{Action::List, static_cast<std::uint8_t>(l), static_cast<std::int16_t>(layout.wordsKey),
                 static_cast<std::int16_t>(o.item), static_cast<std::int16_t>(rest != layout.wordsKey ? rest : -1)};
        const int price = Priced(state, guesses, layout.wordsKey, price_.List(layout, cursor, o.item), a);
        // The item jumps straight to the end of its word: with 3 letters typed, a 6-letter item
        // leads from position 3 to 6 for the price of one choice.
        search.Relax(static_cast<std::size_t>(o.length), next, cost + price, id, a);
      }
    }
  }
  std::vector<Transition> ways;
  // Every exit state is kept, not just the cheapest: a dearer one may leave the keyboard better
  // placed for the next unit.
  for (int id : search.At(len)) ways.push_back(search.Extract(id));
  return ways;
}

const std::vector<Transition>& TypingCost::Solve(int unitId, const AnsiString& unit, const KeyboardState& entry) {
  // The id must stand for one unit text only, as the text itself is not part of the key.
  Solved key{entry, unitId};
  auto found = solved_.find(key);
  if (found != solved_.end()) return found->second;
  return solved_.emplace(std::move(key), SolveUnit(unit, entry)).first->second;
}

CostRun TypingCost::Run(const AnsiString& text, bool keepPath) {
  CostRun result;
  struct Live {
    KeyboardState state;
    long long cost;
    long long fromList;       // words taken from the list on the way here
    int back;                 // the entry it came from, in the previous step's states
    const Transition* taken;  // how
  };
  std::vector<Live> live{Live{Start(), 0, 0, -1, nullptr}};
  std::vector<std::vector<std::pair<int, const Transition*>>> history;
  std::unordered_map<KeyboardState, int> index;
  for (const AnsiString& unit : SplitUnits(text)) {
    // Ids last from one run to the next, so a later text profits from the units already solved.
    auto [it, fresh] = unitIds_.emplace(unit, static_cast<int>(unitIds_.size()));
    std::vector<Live> next;
    index.clear();
    for (int e = 0; e < static_cast<int>(live.size()); ++e)
      for (const Transition& t : Solve(it->second, unit, live[e].state)) {
        // Pointers to solved transitions are kept here and in the path, so the path must not
        // outlive this object's solved units.
        Live way{t.exit, live[e].cost + t.cost, live[e].fromList + t.usedList, e, &t};
        // Ways that end in the same state compete: entries costing 10 and 12 with transitions of 5
        // and 2 give 15 and 14, and the second replaces the first.
        auto [slot, added] = index.emplace(t.exit, static_cast<int>(next.size()));
        if (added)
          next.push_back(std::move(way));
        else if (way.cost < next[slot->second].cost)
          next[slot->second] = std::move(way);
      }
    live = std::move(next);
    if (keepPath) {
      std::vector<std::pair<int, const Transition*>> step;
      // Each step lists its states in the order of `live`, so that `back` can index the step
      // before.
      for (const Live& l : live) step.emplace_back(l.back, l.taken);
      history.push_back(std::move(step));
      result.units.push_back(unit);
    }
    for (char c : unit) ++(typable_[static_cast<unsigned char>(c)] ? result.characters : result.skipped);
    if (LetterRunLength(unit) > 0) ++result.words;
  }
  // An empty text leaves only the start state, with cost 0.
  auto best = std::min_element(live.begin(), live.end(), [](const Live& a, const Live& b) { return a.cost < b.cost; });
  result.presses = best->cost;
  result.wordsFromList = best->fromList;
  if (keepPath) {
    result.path.resize(history.size());
    int at = static_cast<int>(best - live.begin());
    // Goes from the cheapest final state back to the start, each step naming its entry in the one
    // before.
    for (std::size_t s = history.size(); s-- > 0;) {
      result.path[s] = history[s][at].second;
      at = history[s][at].first;
    }
  }
  return result;
}
