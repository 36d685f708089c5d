// The music gate of the editions with music: the module file's presence
// test, and the picture phase with the tune behind it.
#include <string>

#include "console.h"
#include "dos_services.h"
#include "loader.h"
#include "minimod.h"

namespace loader {

namespace {

// The play request, set just before the calls and passed unchanged.
constexpr size_t kMaxTextValue = 255;
std::string fileName;
uint16_t device = 0;
uint16_t outputRate = 0;
uint16_t noVolumeSlide = 0;
uint16_t songEndMode = 0;
uint16_t status = 0;

// The picture with the tune playing. Should the program be ended while it
// runs (a closed window), the player's exit procedure gives back what it
// holds before the end goes on.
void PictureWithTune(const LoaderEdition& edition, PicturePhaseFunction picturePhase) {
    try {
        picturePhase(edition);
    } catch (...) {
        pc::MiniModExitProc();
        throw;
    }
}

}  // namespace

bool FileExists(std::string_view name) {
    uint16_t handle = 0;
    bool opened = pc::DosOpen(name, pc::kDosAccessReadWrite, handle) == 0;
    // Closing a file that never opened fails in the run time without reaching
    // DOS; that error is discarded like every other one here.
    if (opened) pc::DosClose(handle);
    return opened;
}

void PicturePhaseWithMusic(const LoaderEdition& edition, PicturePhaseFunction picturePhase) {
    if (!FileExists(edition.moduleFileName)) {
        picturePhase(edition);
        return;
    }
    pc::DetectSoundDevices();
    fileName.assign(edition.moduleFileName.substr(0, kMaxTextValue));
    device = 7;
    outputRate = 10000;
    noVolumeSlide = 0;
    songEndMode = 4;
    pc::SetChannelVolumes(255, 255, 255, 255);
    pc::PlayModule(status, device, outputRate, noVolumeSlide, songEndMode, fileName);
    switch (status) {
    case 1: pc::ConsoleWriteLine("Mod missing"); break;
    case 2: pc::ConsoleWriteLine("Already playing"); break;
    case 4: pc::ConsoleWriteLine("Out of memory."); break;
    default: PictureWithTune(edition, picturePhase); break;
    }
    pc::StopModule();
}

}  // namespace loader
