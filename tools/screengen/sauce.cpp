#include "sauce.h"

#include <cstdio>
#include <cstdlib>

namespace screengen {

namespace {

constexpr std::uint8_t kEndOfFile = 0x1A;
constexpr std::uint8_t kBinaryText = 5;
constexpr std::uint8_t kHalfWidth = kColumns / 2;  // BinaryText keeps the width / 2 in FileType

void PutField(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width) {
    if (text.size() > width) {
        std::fprintf(stderr, "screengen: SAUCE field \"%s\" is longer than %zu characters\n", text.c_str(), width);
        std::exit(1);
    }
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), width - text.size(), ' ');
}

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> BinFileBytes(const std::array<std::uint8_t, kScreenBytes>& screen, const SauceInfo& info) {
    if (info.date.size() != 8 || info.date.find_first_not_of("0123456789") != std::string::npos) {
        std::fprintf(stderr, "screengen: SAUCE date \"%s\" is not CCYYMMDD\n", info.date.c_str());
        std::exit(1);
    }
    std::vector<std::uint8_t> out(screen.begin(), screen.end());
    out.push_back(kEndOfFile);
    const std::size_t recordStart = out.size();
    PutField(out, "SAUCE00", 7);
    PutField(out, info.title, 35);
    PutField(out, info.author, 20);
    PutField(out, info.group, 20);
    PutField(out, info.date, 8);
    PutLittleEndian(out, kScreenBytes, 4);
    out.push_back(kBinaryText);
    out.push_back(kHalfWidth);
    PutLittleEndian(out, 0, 8);   // TInfo1-4
    out.push_back(0);             // no comment block
    out.push_back(0);             // TFlags
    out.resize(recordStart + kSauceBytes, 0);  // TInfoS
    return out;
}

}  // namespace screengen
