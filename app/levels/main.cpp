// vantage-levels: checks that every chunk scene of the assets folder is a solvable puzzle.
//
//   vantage-levels check [--assets DIR] [--scenes-only]
//
// One line per chunk scene, then a summary; exit code 0 when all pass, 1 on any failure, 2 on a bad
// command line.
#include "app/levels/LevelChecker.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    try {
        return LevelCheck::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                          std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "vantage-levels: " << e.what() << "\n";
        return 1;
    }
}
