/*
 * Reduces the raw samples of two windows to medians, percentiles and means, and prints them one
 * table after another. Report sets the order of the tables and hands the same const Figures to one
 * printer for each; the printers look samples up by the kind of key event and pass them to
 * Percentile, Mean, ByClass or TailOf. Within one Figures the per-kind vectors run in parallel, so
 * index i means the same event in all that TailOf reads. No state is kept between calls, so a
 * table depends on its arguments alone.
 */
#include "ScreenReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace {
// Nearest-rank percentile: the result is a measured sample, not a value interpolated between two.
// It takes the vector by value because it sorts it, and the caller's order has to survive for the
// index matching in TailOf. For p = 0.5, four samples give ceil(2) - 1 = 1, the second smallest,
// and five give ceil(2.5) - 1 = 2, the middle one. No samples give 0.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

// Adds up in double, so whole-number samples keep their fraction: 1 and 2 give 1.5. No samples
// give 0.
template <class T>
double Mean(const std::vector<T>& v) {
  double sum = 0;
  for (const T& x : v) sum += static_cast<double>(x);
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Widgets and thousands of pixels painted per event by their class, as "QGroupBox 0.74/3.1".
std::string ByClass(const Figures& f, const std::string& kind) {
  // An empty result means no class was recorded for this kind. Past that check the kind must also
  // be in `painted` and `classPixels`, and each class name in the latter, since at() throws
  // otherwise.
  std::string out;
  auto classes = f.classes.find(kind);
  if (classes == f.classes.end()) return out;
  // Divides by all events of the kind, including those in which the class painted nothing: 74
  // paints over 100 events print as 0.74.
  double events = static_cast<double>(f.painted.at(kind).size());
  for (const auto& [name, count] : classes->second) {
    char part[96];
    std::snprintf(part, sizeof part, "%s%s %.2f/%.1f", out.empty() ? "" : ", ", name.c_str(), count / events,
                  f.classPixels.at(kind).at(name) / events / 1000);
    out += part;
  }
  return out;
}

// These are the lookup keys into the maps of Figures as well as the row labels, and they fix the
// order of the rows. A kind not listed here appears in none of the per-kind tables.
const char* const kKinds[] = {"enter", "arrow", "release"};

void ReportKeys(const Figures& program, const Figures& bare) {
  std::printf("\n| Key events | n | fivekeys median / p90 / p99 ms | bare median / p90 / p99 ms | ratios |\n");
  std::printf("|---|---|---|---|---|\n");
  for (const char* kind : kKinds) {
    auto p = program.milliseconds.find(kind);
    auto b = bare.milliseconds.find(kind);
    if (p == program.milliseconds.end() || b == bare.milliseconds.end()) continue;
    double pm[3], bm[3], ps[3] = {0.5, 0.9, 0.99};
    // The ratios printed below divide one percentile by the other, the program's by the bare
    // window's: medians of 3 ms and 2 ms give 1.50, so above 1 the program is slower.
    for (int i = 0; i < 3; ++i) pm[i] = Percentile(p->second, ps[i]), bm[i] = Percentile(b->second, ps[i]);
    std::printf("| %s | %zu | %.2f / %.2f / %.2f | %.2f / %.2f / %.2f | %.2f / %.2f / %.2f |\n", kind,
                p->second.size(), pm[0], pm[1], pm[2], bm[0], bm[1], bm[2], pm[0] / bm[0], pm[1] / bm[1],
                pm[2] / bm[2]);
  }
}

// The events slower than a window's own p99 of their kind, against all of that kind: how much of their
// time the GUI thread was on the CPU, whether the system took the CPU from it, what they painted, and
// whether the same steps of the script are the slow ones in every run (the program's own work) or
// different ones each time (the machine's).
struct Tail {
  std::size_t n = 0;
  double wall = 0, cpu = 0, preemptedShare = 0, pixels = 0;
  std::size_t distinctSteps = 0, mostRepeated = 0;
};

Tail TailOf(const Figures& f, const std::string& kind, bool slowOnly) {
  Tail t;
  auto ms = f.milliseconds.find(kind);
  // Figures without CPU times for this kind give n = 0, which makes ReportTail leave the row out.
  if (ms == f.milliseconds.end() || f.cpuMilliseconds.count(kind) == 0) return t;
  double p99 = Percentile(ms->second, 0.99);
  std::vector<double> wall, cpu, pixels;
  std::map<int, std::size_t> steps;
  std::size_t preempted = 0;
  for (std::size_t i = 0; i < ms->second.size(); ++i) {
    // Strictly above p99, so with fewer than 100 events p99 is the largest sample and no slow
    // event remains; 200 events without ties leave two.
    if (slowOnly && ms->second[i] <= p99) continue;
    wall.push_back(ms->second[i]);
    cpu.push_back(f.cpuMilliseconds.at(kind)[i]);
    pixels.push_back(f.pixels.at(kind)[i]);
    if (f.preempted.at(kind)[i] > 0) ++preempted;
    ++steps[f.steps.at(kind)[i]];
  }
  t.n = wall.size();
  if (t.n == 0) return t;
  // The two medians are taken separately and may come from different events.
  t.wall = Percentile(wall, 0.5);
  t.cpu = Percentile(cpu, 0.5);
  t.preemptedShare = static_cast<double>(preempted) / static_cast<double>(t.n);
  t.pixels = Mean(pixels) / 1000;
  t.distinctSteps = steps.size();
  // Four events at steps 7, 7, 7 and 12 give two distinct steps, the most repeated one seen 3
  // times.
  for (const auto& [step, count] : steps) t.mostRepeated = std::max(t.mostRepeated, count);
  return t;
}

void ReportTail(const Figures& program, const Figures& bare) {
  if (program.cpuMilliseconds.empty()) return;
  std::printf(
      "\n| Events above their p99 (and all) | n | wall median ms | GUI thread CPU median ms "
      "| preempted | kpixels painted | distinct steps, most repeated |\n|---|---|---|---|---|---|---|\n");
  for (const char* kind : kKinds)
    for (const auto& [name, f] : {std::pair<const char*, const Figures*>{"fivekeys", &program}, {"bare", &bare}})
      for (bool slowOnly : {true, false}) {
        Tail t = TailOf(*f, kind, slowOnly);
        if (t.n == 0) continue;
        std::printf("| %s, %s, %s | %zu | %.2f | %.2f | %.0f %% | %.1f | %zu, %zu |\n", kind, name,
                    slowOnly ? "slow" : "all", t.n, t.wall, t.cpu, 100 * t.preemptedShare, t.pixels,
                    t.distinctSteps, t.mostRepeated);
      }
}

void ReportPainting(const Figures& program, const Figures& bare) {
  std::printf(
      "\n| Painted per event, mean | widgets: fivekeys | bare | kpixels: fivekeys | bare "
      "| widgets/kpixels by class: fivekeys; bare |\n|---|---|---|---|---|---|\n");
  for (const char* kind : kKinds) {
    auto p = program.painted.find(kind);
    auto b = bare.painted.find(kind);
    if (p == program.painted.end() || b == bare.painted.end()) continue;
    std::printf("| %s | %.2f | %.2f | %.1f | %.1f | %s; %s |\n", kind, Mean(p->second), Mean(b->second),
                Mean(program.pixels.at(kind)) / 1000, Mean(bare.pixels.at(kind)) / 1000,
                ByClass(program, kind).c_str(), ByClass(bare, kind).c_str());
  }
}

void ReportStartUp(const char* name, const Figures& program, const Figures& bare) {
  // Both medians are divisors or dividends of a ratio, so the table needs start-ups from both
  // windows.
  if (program.startMilliseconds.empty() || bare.startMilliseconds.empty()) return;
  double ps = Percentile(program.startMilliseconds, 0.5), bs = Percentile(bare.startMilliseconds, 0.5);
  double pm = Percentile(program.peakMegabytes, 0.5), bm = Percentile(bare.peakMegabytes, 0.5);
  std::printf("\n| Start-up, %s, n = %zu | fivekeys | bare | ratio |\n|---|---|---|---|\n", name,
              program.startMilliseconds.size());
  std::printf("| to the window shown (fivekeys: Info filled), median ms | %.1f | %.1f | %.2f |\n", ps, bs,
              ps / bs);
  // First-frame times are optional: the row is printed only when both windows have them.
  if (!program.frameMilliseconds.empty() && !bare.frameMilliseconds.empty()) {
    double pf = Percentile(program.frameMilliseconds, 0.5), bf = Percentile(bare.frameMilliseconds, 0.5);
    std::printf("| to its first frame so, handed to the X server, median ms | %.1f | %.1f | %.2f |\n", pf, bf, pf / bf);
  }
  std::printf("| peak resident memory there, median MiB | %.1f | %.1f | %.2f |\n", pm, bm, pm / bm);
}

// The marks a start-up passed, in the order of their median times: when, and what the thread that
// passed it had used of the CPU and how many page faults it had taken by then.
void ReportTimeline(const char* name, const Figures& f) {
  if (f.marks.empty()) return;
  // Sorts pointers, so the marks with their sample vectors stay in place and `f` stays untouched;
  // marks with equal medians keep their recorded order.
  std::vector<const Figures::Mark*> marks;
  for (const Figures::Mark& m : f.marks) marks.push_back(&m);
  std::stable_sort(marks.begin(), marks.end(), [](const Figures::Mark* a, const Figures::Mark* b) {
    return Percentile(a->at, 0.5) < Percentile(b->at, 0.5);
  });
  std::printf("\n| Timeline, %s, medians of %zu starts | thread | ms from the fork | its CPU ms | its page faults |\n",
              name, f.startMilliseconds.size());
  std::printf("|---|---|---|---|---|\n");
  for (const Figures::Mark* m : marks)
    std::printf("| %s | %s | %.1f | %.1f | %.0f |\n", m->what.c_str(), m->thread.c_str(), Percentile(m->at, 0.5),
                Percentile(m->cpu, 0.5), Percentile(m->faults, 0.5));
}
}  // namespace

// The start-ups with the pads off are set against the same bare figures as those with them on, and
// they enter only the start-up and timeline tables.
void Report(const Figures& program, const Figures& bare, const Figures* padsOff) {
  ReportKeys(program, bare);
  ReportTail(program, bare);
  ReportPainting(program, bare);
  ReportStartUp("game pads on", program, bare);
  if (padsOff) ReportStartUp("game pads off", *padsOff, bare);
  ReportTimeline("fivekeys, game pads on", program);
  if (padsOff) ReportTimeline("fivekeys, game pads off", *padsOff);
  ReportTimeline("bare", bare);
  if (program.failures + bare.failures > 0)
    std::printf("\nruns that lost a key: fivekeys %d, bare %d\n", program.failures, bare.failures);
}
