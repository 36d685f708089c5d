// Code page 437 characters that the screens are drawn with.
#pragma once

#include <cstdint>

namespace screengen::cp437 {

constexpr std::uint8_t kLightShade = 0xB0;
constexpr std::uint8_t kMediumShade = 0xB1;
constexpr std::uint8_t kDarkShade = 0xB2;
constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kLowerHalf = 0xDC;
constexpr std::uint8_t kLeftHalf = 0xDD;
constexpr std::uint8_t kRightHalf = 0xDE;
constexpr std::uint8_t kUpperHalf = 0xDF;
constexpr std::uint8_t kSmallSquare = 0xFE;
constexpr std::uint8_t kMiddleDot = 0xFA;
constexpr std::uint8_t kBullet = 0xF9;

constexpr std::uint8_t kSingleHorizontal = 0xC4;
constexpr std::uint8_t kDoubleHorizontal = 0xCD;
constexpr std::uint8_t kDoubleLeftTee = 0xC7;   // double vertical, single rule to the right
constexpr std::uint8_t kDoubleRightTee = 0xB6;  // double vertical, single rule to the left

}  // namespace screengen::cp437
