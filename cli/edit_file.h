#pragma once
// The edit file of --edits: read and parsed once, before any conversion,
// then applied to every picture (duoframe/edit_text.h has its text form).

#include <string>
#include <vector>

#include "duoframe/edit_text.h"

namespace duoframe::cli {

struct EditFile {
  std::string path;  // as given
  std::vector<EditOp> ops;
};

// Reads and parses the file at `path` ("-" is not allowed: standard input
// may be the picture). `error`: "edits.txt: line 3: unknown operation ...".
bool LoadEditFile(const std::string& path, EditFile& edits, std::string& error);

}  // namespace duoframe::cli
