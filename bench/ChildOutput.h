// What a child of the screen benchmark tells its parent, one line per fact on its standard output, and
// the parent's reading of it into figures:
//   sample <kind> <ns> <widgets> <pixels> <GUI thread CPU ns> <preemptions> <step in the script>
//          [<class>=<widgets>=<pixels> ...]                                   one key event
//   failed <0|1>                                                            after the key run
//   ready <monotonic ns> <peak resident kB>                                 a start-up child, at its end
//   frame <monotonic ns>                                                    then: its first frame handed over
//   mark <monotonic ns> <main|load|other> <thread CPU ns> <thread faults> <what>  a timeline mark passed
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QWidget;
class TScreenProbe;

// The figures of all runs of one window.
struct Figures {
  std::map<std::string, std::vector<double>> milliseconds;  // by kind
  std::map<std::string, std::vector<int>> painted;
  std::map<std::string, std::vector<double>> pixels;
  // By kind, in the same order as `milliseconds`: the GUI thread's CPU, its preemptions, the step.
  std::map<std::string, std::vector<double>> cpuMilliseconds;
  std::map<std::string, std::vector<long>> preempted;
  std::map<std::string, std::vector<int>> steps;
  std::map<std::string, std::map<std::string, long>> classes, classPixels;
  std::vector<double> startMilliseconds, peakMegabytes;
  std::vector<double> frameMilliseconds;  // from the fork to the first frame painted with Info filled
  // The start-up's timeline marks, in the order first met: what, on which thread, and per start the
  // milliseconds from the fork, the thread's CPU milliseconds and its page faults so far.
  struct Mark {
    std::string what, thread;
    std::vector<double> at, cpu, faults;
  };
  std::vector<Mark> marks;
  int failures = 0;
};

// The child's side.
void PrintSamples(const TScreenProbe& probe);
// The timeline's marks, the moment the window was ready with the process's peak memory then, and the
// moment its first frame in that state was handed to the X server.
void PrintReady(std::int64_t at, long peakKilobytes, std::int64_t frameAt);
bool MarkPassed(const char* what);  // whether a timeline mark of exactly that name was passed
bool Exposed(QWidget* window);      // shown, and on the screen
// A start-up child's end. Two moments count: the loop's first sleep with `ready()` true ("ready"), and
// the end of the first frame painted with `ready()` true, when Qt hands the picture to the X server
// ("first frame"). They differ: Qt posts a window's repaint at low priority, so whatever the loop was
// given to do at that sleep runs before the repaint, and the user sees the window filled only then.
// Once both have passed it prints its timeline and ends the process; with `pads` it waits for the game
// pads to have started too, so that the timeline shows their start wherever it falls.
void ReportStartWhen(std::function<bool()> ready, bool pads = false);

// The parent's side: adds one child's output to `f`; `started` is when the child was forked.
void ParseChildOutput(const std::string& out, std::int64_t started, Figures& f);
