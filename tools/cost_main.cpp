// fivekeys-cost: how many presses a text costs on a keyboard layouts file, and (--optimize) a search
// for a layout that costs fewer. Built from the program's own keyboard and dictionary, headless.
#include <fstream>
#include <iostream>

#include "CostCommand.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "fivekeys-cost " FIVEKEYS_VERSION "\n";
    return 0;
  }
  try {
    return RunCostCommand(args, std::cout, std::cerr);
  } catch (const CostError& e) {
    std::cerr << "fivekeys-cost: " << e.what() << "\n";
    return e.exitCode;
  } catch (const std::exception& e) {
    std::cerr << "fivekeys-cost: " << e.what() << "\n";
    return 1;
  }
}
