// What the association table's lookups answer for a name, as one comparable value.
#pragma once
#include <ostream>
#include <string>

#include "shell/link_table.h"

namespace linktest {

struct Found {
  int32_t row;
  std::string icon, program;
  friend bool operator==(const Found&, const Found&) = default;
};
inline std::ostream& operator<<(std::ostream& o, const Found& f) { return o << f.row << " " << f.icon << " " << f.program; }

inline Found DirRow(const char* name) {
  char icon[kLinkNameSize], program[kLinkNameSize];
  const int32_t row = LookupDirAssoc(name, icon, program);
  return {row, icon, program};
}
inline Found FileRow(const char* name) {
  char icon[kLinkNameSize], program[kLinkNameSize];
  const int32_t row = LookupFileAssoc(name, icon, program);
  return {row, icon, program};
}

}  // namespace linktest
