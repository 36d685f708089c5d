// The numbers that both sides of a DOS call agree on: error codes, access
// modes, and the run time's I/O results. The model's DOS returns them and the
// programs test them, so they are written here once.
#pragma once

namespace pc {

// DOS error codes (INT 21h, carry set).
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpenFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidHandle = 6;
inline constexpr int kDosInsufficientMemory = 8;
inline constexpr int kDosInvalidMemoryBlock = 9;

// Access modes of INT 21h 3Dh.
inline constexpr int kDosAccessRead = 0;
inline constexpr int kDosAccessWrite = 1;
inline constexpr int kDosAccessReadWrite = 2;

// The run time's I/O results beyond DOS's own codes.
inline constexpr int kIoDiskWrite = 101;    // a write of which fewer bytes went out than were given
inline constexpr int kIoFileNotOpen = 103;

}  // namespace pc
