// The floor of a conversion as a process of its own (see floor_io.h), for
// timing against quarn2dif-batch as a whole process.
//   floor LOG FOLDER FILES BYTES
#include <cstdio>
#include <cstdlib>

#include "floor_io.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s LOG FOLDER FILES BYTES\n", argv[0]);
    return 2;
  }
  return WriteFloor(argv[1], argv[2], std::atoll(argv[3]), std::atoll(argv[4])) ? 0 : 1;
}
