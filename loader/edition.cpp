// One edition of the loader: its record, from the edition table, and its
// entry point. The build compiles this file once per edition, with
// LOADER_EDITION set to the edition's name and LOADER_EDITION_ASSETS to its
// converted art; LOADER_WITH_MUSIC when the edition plays its tune.
#include "edition_table.h"
#include "loader.h"

#define LOADER_STRINGIZE(x) #x
#define LOADER_NAME_OF(x) LOADER_STRINGIZE(x)

namespace loader::LOADER_EDITION {

namespace {

constexpr const editions::EditionFacts* kFacts = &editions::EditionNamed(LOADER_NAME_OF(LOADER_EDITION));

const LoaderEdition& Edition() {
    static const LoaderEdition edition{
        .hasMusic = !kFacts->moduleFileName.empty(),
        .moduleFileName = kFacts->moduleFileName,
        .picture = LOADER_EDITION_ASSETS.picture,
        .paletteTable = LOADER_EDITION_ASSETS.paletteTable,
        .pictureOffset = kFacts->pictureOffset,
        .textScreen = LOADER_EDITION_ASSETS.textScreen,
        .creditLines = LOADER_EDITION_ASSETS.creditLines,
        .checkCreditWrites = kFacts->checkCreditWrites,
    };
    return edition;
}

}  // namespace

int Main() {
#ifdef LOADER_WITH_MUSIC
    return RunLoader(Edition(), &PicturePhaseWithMusic);
#else
    return RunLoader(Edition(), nullptr);
#endif
}

}  // namespace loader::LOADER_EDITION
