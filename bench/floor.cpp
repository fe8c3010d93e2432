// The floor of a conversion on this machine, as a process of its own: reads
// the log's bytes, then writes as many bytes into as many files as the export
// wrote, each made durable under a temporary name, renamed, and its folder
// made durable, as every file the program writes.
//   floor LOG FOLDER FILES BYTES
#ifdef _WIN32
#include <windows.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s LOG FOLDER FILES BYTES\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[2];
  const long long files = std::atoll(argv[3]);
  const long long bytes = std::atoll(argv[4]);
  if (files <= 0) return 2;
  std::vector<char> buffer(1 << 20, 'x');
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) return 1;
  std::setvbuf(in, nullptr, _IONBF, 0);  // each call one read of the system
  while (std::fread(buffer.data(), 1, buffer.size(), in) > 0) {
  }
  std::fclose(in);
  for (long long f = 0; f < files; ++f) {
    const std::string name = folder + "/floor_" + std::to_string(f) + ".bin";
    const long long size = bytes / files + (f == files - 1 ? bytes % files : 0);
    std::FILE* out = std::fopen((name + ".tmp").c_str(), "wb");
    if (out == nullptr) return 1;
    std::setvbuf(out, nullptr, _IONBF, 0);
    for (long long left = size; left > 0;) {
      const size_t n = std::fwrite(buffer.data(), 1, static_cast<size_t>(std::min<long long>(left, 1 << 20)), out);
      if (n == 0) return 1;
      left -= static_cast<long long>(n);
    }
#ifdef _WIN32
    FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out))));
    std::fclose(out);
    if (!MoveFileExA((name + ".tmp").c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return 1;
#else
    fsync(fileno(out));
    std::fclose(out);
    if (std::rename((name + ".tmp").c_str(), name.c_str()) != 0) return 1;
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
#endif
  }
  return 0;
}
