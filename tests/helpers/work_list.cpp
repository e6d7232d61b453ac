// A host program for launch tests: appends the name and size of each file in the directory it
// runs in, one "NAME SIZE" line each in name order, to the file its argument names.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::map<std::string, std::uintmax_t> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(".", ec))
    if (e.is_regular_file()) files[e.path().filename()] = e.file_size();
  if (ec) return 3;
  FILE* f = std::fopen(argv[1], "a");
  if (!f) return 4;
  for (const auto& [name, size] : files) std::fprintf(f, "%s %ju\n", name.c_str(), size);
  std::fclose(f);
  return 0;
}
