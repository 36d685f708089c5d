// Where the release's own files are: the directory a loader starts in, as
// the release's floppy was the current drive on DOS, so that it finds its
// tune wherever it is started from.
#pragma once

#include <string>

namespace runners {

// The installed data directory beside the program (../share/thornvex-release
// from its bin directory) when there is one, else the program's own
// directory (the build's release directory, or an unpacked copy).
std::string ReleaseDirectory();

}  // namespace runners
