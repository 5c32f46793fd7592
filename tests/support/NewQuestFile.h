// The file of a quest that was never saved: an empty save archive, made
// where a test then loads a new quest (a load opens only a file that is
// there).
#pragma once

#include "core/ArchiveFile.h"

#include <cstdio>
#include <string>

namespace testfiles {

// Replaces whatever is at the path by an empty archive; false when none
// can be made.
inline bool makeNewQuestFile(const std::string& path) {
    std::remove(path.c_str());
    return ArchiveFile_C::open(path, true) != nullptr;
}

} // namespace testfiles
