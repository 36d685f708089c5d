#include "screen_rules.h"

#include <vector>

#include "asset_files.h"

namespace assetc {

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// The directions a line character's strokes leave its cell.
enum Arm : uint8_t { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

// The code page's single and double line characters, B3h to DAh; single and
// double strokes may meet (a frame of double sides with single rules across).
uint8_t ArmsOf(uint8_t ch) {
    static constexpr uint8_t kArms[] = {
        kUp | kDown,                   // B3
        kUp | kDown | kLeft,           // B4
        kUp | kDown | kLeft,           // B5
        kUp | kDown | kLeft,           // B6
        kDown | kLeft,                 // B7
        kDown | kLeft,                 // B8
        kUp | kDown | kLeft,           // B9
        kUp | kDown,                   // BA
        kDown | kLeft,                 // BB
        kUp | kLeft,                   // BC
        kUp | kLeft,                   // BD
        kUp | kLeft,                   // BE
        kDown | kLeft,                 // BF
        kUp | kRight,                  // C0
        kUp | kLeft | kRight,          // C1
        kDown | kLeft | kRight,        // C2
        kUp | kDown | kRight,          // C3
        kLeft | kRight,                // C4
        kUp | kDown | kLeft | kRight,  // C5
        kUp | kDown | kRight,          // C6
        kUp | kDown | kRight,          // C7
        kUp | kRight,                  // C8
        kDown | kRight,                // C9
        kUp | kLeft | kRight,          // CA
        kDown | kLeft | kRight,        // CB
        kUp | kDown | kRight,          // CC
        kLeft | kRight,                // CD
        kUp | kDown | kLeft | kRight,  // CE
        kUp | kLeft | kRight,          // CF
        kUp | kLeft | kRight,          // D0
        kDown | kLeft | kRight,        // D1
        kDown | kLeft | kRight,        // D2
        kUp | kRight,                  // D3
        kUp | kRight,                  // D4
        kDown | kRight,                // D5
        kDown | kRight,                // D6
        kUp | kDown | kLeft | kRight,  // D7
        kUp | kDown | kLeft | kRight,  // D8
        kUp | kLeft,                   // D9
        kDown | kRight,                // DA
    };
    return ch >= 0xB3 && ch <= 0xDA ? kArms[ch - 0xB3] : 0;
}

// A corner turns a line: a group of lines with one is a frame, one without is
// a rule (open ends and all).
bool IsCorner(uint8_t arms) {
    const uint8_t vertical = arms & (kUp | kDown), horizontal = arms & (kLeft | kRight);
    return (vertical == kUp || vertical == kDown) && (horizontal == kLeft || horizontal == kRight);
}

struct Step {
    Arm arm, opposite;
    int dc, dr;
};
constexpr Step kSteps[] = {{kUp, kDown, 0, -1}, {kDown, kUp, 0, 1}, {kLeft, kRight, -1, 0}, {kRight, kLeft, 1, 0}};

std::string Cell(int column, int row) { return "row " + std::to_string(row) + " column " + std::to_string(column); }

class Lines {
public:
    explicit Lines(const std::array<uint8_t, 4000>& screen) : screen_(screen) {}

    // Columns and rows counted from 1; outside the screen there is nothing.
    uint8_t Char(int column, int row) const {
        if (column < 1 || column > kColumns || row < 1 || row > kRows) return ' ';
        return screen_[((row - 1) * kColumns + column - 1) * 2];
    }
    uint8_t Arms(int column, int row) const { return ArmsOf(Char(column, row)); }

    // A caption set into a frame's top or bottom: "[ title ]" across the line,
    // the line going on after the closing bracket. Returns the column the line
    // resumes at, or 0.
    int CaptionEnd(int column, int row, int dc) const {
        const uint8_t open = dc > 0 ? '[' : ']', close = dc > 0 ? ']' : '[';
        if (Char(column, row) != open) return 0;
        for (int c = column + dc; c >= 1 && c <= kColumns; c += dc) {
            if (Char(c, row) == close)
                return Arms(c + dc, row) & (dc > 0 ? kLeft : kRight) ? c + dc : 0;
            if (ArmsOf(Char(c, row))) return 0;
        }
        return 0;
    }

private:
    const std::array<uint8_t, 4000>& screen_;
};

// Frames of half blocks: a run of lower halves along the top, upper halves along the bottom, a right
// half down the left side and a left half down the right, all in one colour. A frame starts where a
// lower half has a right half of its colour under it; from there each edge must run whole.
void CheckHalfBlockFrames(const Lines& lines, const std::array<uint8_t, 4000>& screen, const std::string& file) {
    constexpr uint8_t kLower = 0xDC, kUpper = 0xDF, kLeftHalf = 0xDD, kRightHalf = 0xDE;
    auto colour = [&](int column, int row) { return screen[((row - 1) * kColumns + column - 1) * 2 + 1] & 0x0F; };
    auto is = [&](int column, int row, uint8_t ch, int ink) {
        return lines.Char(column, row) == ch && colour(column, row) == ink;
    };
    auto open = [&](int column, int row, const std::string& edge) {
        const uint8_t ch = lines.Char(column, row);
        std::string what = ch > 0x20 && ch < 0x7F ? std::string("'") + static_cast<char>(ch) + "'"
                                                  : "character " + std::to_string(ch);
        throw AssetError(file, "every frame must be closed: the half-block frame's " + edge + " is broken by " + what +
                                   " at " + Cell(column, row));
    };
    for (int row = 1; row < kRows; ++row) {
        for (int left = 1; left < kColumns; ++left) {
            const int ink = colour(left, row);
            if (!is(left, row, kLower, ink) || !is(left, row + 1, kRightHalf, ink)) continue;
            if (left > 1 && is(left - 1, row, kLower, ink)) continue;  // inside a longer top edge
            int bottom = row + 1;
            while (bottom <= kRows && is(left, bottom, kRightHalf, ink)) ++bottom;
            if (!is(left, bottom, kUpper, ink)) open(left, bottom, "left side");
            int right = left;
            while (right < kColumns && is(right + 1, row, kLower, ink)) ++right;
            for (int r = row + 1; r < bottom; ++r)
                if (!is(right, r, kLeftHalf, ink)) open(right, r, "right side");
            for (int c = left; c <= right; ++c)
                if (!is(c, bottom, kUpper, ink)) open(c, bottom, "bottom");
        }
    }
}

}  // namespace

void CheckScreenRules(const std::array<uint8_t, 4000>& screen, const std::string& file) {
    for (int i = 0; i < kColumns * kRows; ++i)
        if (screen[i * 2 + 1] & 0x80)
            throw AssetError(file, "no cell may blink (" + Cell(i % kColumns + 1, i / kColumns + 1) +
                                       " has attribute bit 7 set)");

    // The groups of line characters joined stroke to stroke (or across a caption).
    const Lines lines(screen);
    std::vector<int> group(kColumns * kRows, -1);
    int groups = 0;
    std::vector<bool> framed;
    for (int start = 0; start < kColumns * kRows; ++start) {
        if (group[start] >= 0 || !lines.Arms(start % kColumns + 1, start / kColumns + 1)) continue;
        std::vector<int> todo = {start};
        group[start] = groups;
        bool corner = false;
        while (!todo.empty()) {
            const int at = todo.back();
            todo.pop_back();
            const int column = at % kColumns + 1, row = at / kColumns + 1;
            const uint8_t arms = lines.Arms(column, row);
            corner = corner || IsCorner(arms);
            for (const Step& step : kSteps) {
                if (!(arms & step.arm)) continue;
                int c = column + step.dc, r = row + step.dr;
                if (step.dr == 0 && !lines.Arms(c, r)) {
                    const int resume = lines.CaptionEnd(c, r, step.dc);
                    if (resume) c = resume;
                }
                if (!(lines.Arms(c, r) & step.opposite)) continue;
                const int next = (r - 1) * kColumns + c - 1;
                if (group[next] >= 0) continue;
                group[next] = groups;
                todo.push_back(next);
            }
        }
        framed.push_back(corner);
        ++groups;
    }

    // In a frame every stroke meets the stroke of its neighbour.
    for (int at = 0; at < kColumns * kRows; ++at) {
        if (group[at] < 0 || !framed[group[at]]) continue;
        const int column = at % kColumns + 1, row = at / kColumns + 1;
        const uint8_t arms = lines.Arms(column, row);
        for (const Step& step : kSteps) {
            if (!(arms & step.arm)) continue;
            const int c = column + step.dc, r = row + step.dr;
            if (lines.Arms(c, r) & step.opposite) continue;
            if (step.dr == 0 && lines.CaptionEnd(c, r, step.dc)) continue;
            const uint8_t ch = lines.Char(c, r);
            std::string what = ch > 0x20 && ch < 0x7F ? std::string("'") + static_cast<char>(ch) + "'"
                                                      : "character " + std::to_string(ch);
            throw AssetError(file, "every frame must be closed: the line from " + Cell(column, row) + " runs into " +
                                       what + " at " + Cell(c, r));
        }
    }
    CheckHalfBlockFrames(lines, screen, file);
}

}  // namespace assetc
