// The release's four programs as the runners start them: each program's
// entry point under the name it is started by.
#pragma once

#include "edition_table.h"
#include "program.h"

namespace loader::bannera { int Main(); }
namespace loader::bannerb { int Main(); }
namespace loader::bannerc { int Main(); }
namespace orderdesk { int Main(); }

namespace runners {

inline constexpr pc::Program kBanneraProgram{"bannera", &loader::bannera::Main, true,
                                            editions::EditionNamed("bannera").moduleFileName};
inline constexpr pc::Program kBannerbProgram{"bannerb", &loader::bannerb::Main, true,
                                            editions::EditionNamed("bannerb").moduleFileName};
inline constexpr pc::Program kBannercProgram{"bannerc", &loader::bannerc::Main, true,
                                            editions::EditionNamed("bannerc").moduleFileName};
inline constexpr pc::Program kOrderdeskProgram{"orderdesk", &orderdesk::Main, false};

inline constexpr pc::Program kReleasePrograms[] = {kBanneraProgram, kBannerbProgram, kBannercProgram,
                                                   kOrderdeskProgram};

}  // namespace runners
