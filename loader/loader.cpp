#include "loader.h"

#include <cstring>

#include "console.h"
#include "cpu.h"
#include "primitives.h"
#include "program_exit.h"

namespace loader {

namespace {

DacPalette picturePalette;
TextPalette textPalette;
// The picture's row and column while it is drawn (16-bit, as the program's own counters).
uint16_t pictureRow;
uint16_t pictureColumn;

}  // namespace

void PicturePhase(const LoaderEdition& edition) {
    SetVideoMode(0x13);
    ApplyPaletteTable(edition.paletteTable);
    ReadDac256(picturePalette);
    BlackOutDac();
    uint8_t* frame = pc::VideoMemory(pc::kGraphicsSegment);
    for (pictureRow = 1; pictureRow <= kPictureRows; ++pictureRow) {
        for (pictureColumn = 1; pictureColumn <= kPictureColumns; ++pictureColumn) {
            uint8_t v = edition.picture[(pictureRow - 1) * kPictureColumns + (pictureColumn - 1)];
            if (v == 0) continue;
            // 16-bit offset arithmetic within the 64 KB segment; offsets from
            // 64,000 on lie past the visible frame.
            uint16_t offset = static_cast<uint16_t>((pictureRow - 1) * 320 + pictureColumn + edition.pictureOffset);
            frame[offset] = v;
        }
    }
    FadeDac256(picturePalette, false);
    WaitKey();
    FadeDac256(picturePalette, true);
    SetVideoMode(0x03);
}

void TextScreenPhase(const LoaderEdition& edition) {
    ReadDac64(textPalette);
    BlackOutDac();
    // The screen follows its 6-byte dimension record, which is not read.
    std::memcpy(pc::VideoMemory(pc::kTextSegment), edition.textScreen.data() + 6, 4000);
    FadeDac64(textPalette, false);
    pc::ConsoleDelay(1500);
    FadeDac64(textPalette, true);
}

void PrintCredits(const LoaderEdition& edition) {
    pc::ConsoleTextMode3();
    pc::ConsoleSetForeground(7);
    for (std::string_view line : edition.creditLines) {
        int result = pc::ConsoleWriteLine(line);
        if (edition.checkCreditWrites && result != 0) pc::RunTimeError(result);
    }
}

int RunLoader(const LoaderEdition& edition, MusicGateFunction musicGate) {
    pc::ConsoleStart();
    if (edition.hasMusic && musicGate)
        musicGate(edition, &PicturePhase);
    else
        PicturePhase(edition);
    TextScreenPhase(edition);
    PrintCredits(edition);
    return 0;
}

}  // namespace loader
