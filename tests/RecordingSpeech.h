// A speech service that keeps what it is asked to say, and a problem to give once when told to.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Speech.h"

class RecordingSpeech : public TSpeech {
 public:
  void Start() override { ++starts; }
  void Say(const std::string& utf8) override { said.push_back(utf8); }
  void Stop() override {
    ++stops;
    speaking = false;
  }
  bool Speaking() const override { return speaking; }
  bool Busy() const override { return false; }
  std::string TakeProblem() override { return std::exchange(problem, {}); }

  std::vector<std::string> said;
  int starts = 0, stops = 0;
  bool speaking = false;  // what Speaking answers, as the test sets it
  std::string problem;
};
