/*
 * Gives the benchmarks a lower bound for a conversion. WriteFloor reads the log in 1 MiB system
 * reads, then splits the byte count over the files. It writes each file under a .tmp name, makes
 * it durable and renames it into place, and on Linux it also syncs the folder. FloorFile names
 * file n floor_n.bin, so callers can remove what WriteFloor made.
 */
#include "floor_io.h"

#ifdef _WIN32
#include <windows.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <vector>

std::string FloorFile(const std::string& folder, long long n) {
  return folder + "/floor_" + std::to_string(n) + ".bin";
}

bool WriteFloor(const std::string& log, const std::string& folder, long long files, long long bytes) {
  // Zero or negative files fails at once, which also keeps the division below from dividing by
  // zero.
  if (files <= 0) return false;
  // One buffer serves both steps: the log's bytes overwrite the x's, and what is written
  // afterwards is whatever it holds.
  std::vector<char> buffer(1 << 20, 'x');
  if (!log.empty()) {
    std::FILE* in = std::fopen(log.c_str(), "rb");
    if (in == nullptr) return false;
    std::setvbuf(in, nullptr, _IONBF, 0);  // each call one read of the system
    while (std::fread(buffer.data(), 1, buffer.size(), in) > 0) {
    }
    std::fclose(in);
  }
  for (long long f = 0; f < files; ++f) {
    const std::string name = FloorFile(folder, f);
    // The last file takes the remainder: 10 bytes over 3 files gives 3, 3 and 4.
    const long long size = bytes / files + (f == files - 1 ? bytes % files : 0);
    std::FILE* out = std::fopen((name + ".tmp").c_str(), "wb");
    if (out == nullptr) return false;
    std::setvbuf(out, nullptr, _IONBF, 0);
    for (long long left = size; left > 0;) {
      const size_t n = std::fwrite(
          buffer.data(), 1, static_cast<size_t>(std::min<long long>(left, static_cast<long long>(buffer.size()))), out);
      if (n == 0) {
        std::fclose(out);
        return false;
      }
      left -= static_cast<long long>(n);
    }
#ifdef _WIN32
    FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out))));
    std::fclose(out);
    if (!MoveFileExA((name + ".tmp").c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return false;
    }
#else
    fsync(fileno(out));
    // The disk alone keeps no page of what it wrote: the next file's writing
    // then costs no fresh memory, as the export's does not.
    if (log.empty()) posix_fadvise(fileno(out), 0, 0, POSIX_FADV_DONTNEED);
    std::fclose(out);
    if (std::rename((name + ".tmp").c_str(), name.c_str()) != 0) return false;
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
#endif
  }
  return true;
}
