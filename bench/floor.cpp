// The floor of a conversion as a process of its own (see floor_io.h), for
// timing against quarn2dif-batch as a whole process; LOG "-" for the writing alone.
//   floor LOG FOLDER FILES BYTES
#include <cstdio>
#include <cstdlib>
#include <string>

#include "floor_io.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s LOG FOLDER FILES BYTES\n", argv[0]);
    return 2;
  }
  const std::string log = argv[1];
  return WriteFloor(log == "-" ? "" : log, argv[2], std::atoll(argv[3]), std::atoll(argv[4])) ? 0 : 1;
}
