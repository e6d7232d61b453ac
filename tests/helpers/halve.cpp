// A host program for launch tests: cuts each file its arguments name to half its size, as a
// save that ran out of disk would leave it.
#include <filesystem>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(argv[i], ec);
    if (ec) return 3;
    std::filesystem::resize_file(argv[i], size / 2, ec);
    if (ec) return 4;
  }
  return 0;
}
