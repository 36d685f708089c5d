// The DOS file calls as the programs make them, on the current machine,
// traced, and the run time's buffered text file over them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dos_codes.h"

namespace pc {

// The run time's text file for output: a 128-byte buffer handed to DOS when
// it fills and at the close. Each result is an I/O result: 0, a DOS error
// code, or 101 for a write of which DOS took fewer bytes than it was given.
struct TextOutputFile {
    bool open = false;
    uint16_t handle = 0;
    std::array<uint8_t, 128> buffer{};
    size_t used = 0;
};
int TextRewrite(TextOutputFile& file, std::string_view name);
int TextWrite(TextOutputFile& file, std::string_view bytes);
int TextClose(TextOutputFile& file);

// The DOS calls as the programs make them, on the current machine, traced.
int DosOpen(std::string_view name, int accessMode, uint16_t& handle);
int DosCreate(std::string_view name, uint16_t& handle);
int DosRead(uint16_t handle, uint8_t* bytes, size_t count, size_t& done);
int DosWrite(uint16_t handle, const uint8_t* bytes, size_t count, size_t& done);
int DosClose(uint16_t handle);
int DosFileSize(uint16_t handle, uint64_t& size);

}  // namespace pc
