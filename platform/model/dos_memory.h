// DOS conventional memory as the module player sees it: a budget of free
// paragraphs from which blocks are allocated and to which they go back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "dos_codes.h"

namespace pc {

// About what a 640 KB PC leaves free beside DOS, its drivers and one of
// these small programs.
inline constexpr uint32_t kDefaultFreeConventionalBytes = 480 * 1024;

class DosMemory {
public:
    void SetFreeBytes(uint32_t bytes) { freeParagraphs_ = bytes / 16; }
    uint32_t FreeBytes() const { return freeParagraphs_ * 16; }
    size_t BlocksInUse() const { return blocks_.size(); }

    // INT 21h AH=48h: 0 and the block's segment, or error 8.
    int Allocate(uint64_t bytes, uint16_t& segment);
    // INT 21h AH=49h: 0, or error 9 for a segment that is no block.
    int Free(uint16_t segment);
    // The bytes of an allocated block; nullptr for any other segment.
    uint8_t* Data(uint16_t segment);

private:
    uint32_t freeParagraphs_ = kDefaultFreeConventionalBytes / 16;
    uint16_t nextSegment_ = 0x2000;
    std::map<uint16_t, std::vector<uint8_t>> blocks_;
};

}  // namespace pc
