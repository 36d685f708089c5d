/*
 * Hands out zero-filled blocks keyed by segment number and charges each one to a paragraph budget,
 * which Free refunds.
 */
#include "dos_memory.h"


namespace pc {

int DosMemory::Allocate(uint64_t bytes, uint16_t& segment) {
    // Rounds up without a sum that could overflow: 17 bytes give 1 + 1 = 2 paragraphs.
    uint64_t paragraphs = bytes / 16 + (bytes % 16 != 0);
    if (paragraphs > freeParagraphs_ || paragraphs > 0xFFFF) return kDosInsufficientMemory;
    freeParagraphs_ -= static_cast<uint32_t>(paragraphs);
    segment = nextSegment_;
    nextSegment_ = static_cast<uint16_t>(nextSegment_ + paragraphs + 1);
    blocks_[segment].assign(static_cast<size_t>(paragraphs) * 16, 0);
    return 0;
}

int DosMemory::Free(uint16_t segment) {
    auto block = blocks_.find(segment);
    if (block == blocks_.end()) return kDosInvalidMemoryBlock;
    // The refund comes from the block's size, so it is read before the erase.
    freeParagraphs_ += static_cast<uint32_t>(block->second.size() / 16);
    blocks_.erase(block);
    return 0;
}

uint8_t* DosMemory::Data(uint16_t segment) {
    auto block = blocks_.find(segment);
    return block == blocks_.end() ? nullptr : block->second.data();
}

}  // namespace pc
