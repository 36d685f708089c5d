// MiniMod, the module player of the loaders: four-channel MOD tunes played in
// the background on a Sound Blaster. A tune plays from a PlayModule that
// answers 0 until StopModule; in between, the sound device pulls the mix from
// its own thread (the window) or as the clock advances (headless), the way
// the timer interrupt drove the card on the PC.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

// PlayModule's answers.
inline constexpr uint16_t kMiniModPlaying = 0;
inline constexpr uint16_t kMiniModBadFile = 1;
inline constexpr uint16_t kMiniModAlreadyPlaying = 2;
inline constexpr uint16_t kMiniModOutOfMemory = 4;

// The device numbers that PlayModule knows; only the Sound Blaster makes sound.
inline constexpr uint16_t kMiniModSoundBlaster = 7;
// The longest file name that PlayModule takes.
inline constexpr size_t kMiniModMaxFileName = 52;

// Looks for the sound hardware; PlayModule plays only on what was found here.
void DetectSoundDevices();
// Volumes of channels 1 to 4, 0 silent to 255 full; they hold from the next
// mix on, also for a tune that already plays.
void SetChannelVolumes(uint8_t channel1, uint8_t channel2, uint8_t channel3, uint8_t channel4);
// Reads and checks the whole module and starts it at its first order
// position. `songEndMode` 4 loops the song for ever; any other value plays it
// once, then silence. `noVolumeSlide` 1 ignores effect A. Without a sound
// device the tune is "played" in silence and the answer is still 0.
void PlayModule(uint16_t& status, uint16_t device, uint16_t outputRate, uint16_t noVolumeSlide,
                uint16_t songEndMode, std::string_view fileName);
// Ends the tune and gives back the device and the module's memory; does
// nothing when no tune plays.
void StopModule();

// The player's exit procedure, for a program that is ended while a tune
// plays: the same release as StopModule, not traced, as the run time's exit
// chain would run it.
void MiniModExitProc();

// True when the player holds nothing: no tune, no device, no memory.
bool MiniModIdle();

}  // namespace pc
