// A host program for the interpreter's tests: appends its arguments after the first, and the
// name of the directory it runs in, as a line to the file that the first names, and prints
// that line.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string line = "note";
  for (int i = 2; i < argc; ++i) line += " " + std::string(argv[i]);
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return 3;
  const std::string dir = cwd;
  line += " in " + dir.substr(dir.rfind('/') + 1);
  FILE* f = std::fopen(argv[1], "a");
  if (!f) return 4;
  std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
  std::printf("%s\n", line.c_str());
  return 0;
}
