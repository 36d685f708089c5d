#include "shapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure.h"

namespace picturegen {
namespace {

// The drawn elements of a small canvas as rows of '.' (0) and the index's last digit.
std::vector<std::string> Rows(const Canvas& canvas) {
    std::vector<std::string> rows;
    for (int y = 0; y < canvas.Height(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.Width(); ++x) {
            const int index = canvas.At(x, y);
            row += index == 0 ? '.' : static_cast<char>('0' + index % 10);
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(FillPolygon, FillsTheElementsWhoseCentresLieInside) {
    struct Case {
        const char* name;
        std::vector<Point> corners;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"rectangle on element edges", {{1, 1}, {4, 1}, {4, 3}, {1, 3}}, {"......", ".111..", ".111..", "......"}},
        {"triangle", {{0, 0}, {6, 0}, {0, 4}}, {"11111.", "1111..", "11....", "1....."}},
        {"concave notch", {{0, 0}, {6, 0}, {6, 4}, {3, 1.5}, {0, 4}}, {"111111", "111111", "11..11", "1....1"}},
        {"corners outside the canvas", {{-3, -3}, {9, -3}, {9, 1}, {-3, 1}}, {"111111", "......", "......", "......"}},
    };
    for (const Case& c : cases) {
        Canvas canvas(0, 6, 4);
        FillPolygon(canvas, c.corners, 1);
        EXPECT_EQ(Rows(canvas), c.expected) << c.name;
    }
}

TEST(FillPolygon, EdgesSharedByTwoPolygonsAreFilledOnce) {
    // Two triangles that split a square along its diagonal leave no gap and no element drawn twice over.
    Canvas first(0, 5, 5);
    FillPolygon(first, {{0, 0}, {5, 0}, {5, 5}}, 1);
    Canvas second(0, 5, 5);
    FillPolygon(second, {{0, 0}, {5, 5}, {0, 5}}, 2);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_NE(first.At(x, y) != 0, second.At(x, y) != 0) << x << "," << y;
        }
    }
}

TEST(DrawBand, EachSegmentTakesItsOwnShade) {
    // A square frame one element wide: top, right, bottom and left segments.
    const std::vector<Point> outer = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    const std::vector<Point> inner = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
    Canvas canvas(0, 5, 5);
    DrawBand(canvas, outer, inner, {1, 2, 3, 4});
    EXPECT_EQ(Rows(canvas), (std::vector<std::string>{"11112", "4...2", "4...2", "4...2", "33332"}));
}

TEST(DrawBand, FailsWhenTheShadesDoNotMatchTheCorners) {
    Canvas canvas(0, 5, 5);
    const std::vector<Point> square = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    EXPECT_THROW(DrawBand(canvas, square, square, {1, 2, 3}), GeneratorError);
    EXPECT_THROW(DrawBand(canvas, square, {{1, 1}, {4, 1}, {4, 4}}, {1, 2, 3, 4}), GeneratorError);
}

TEST(Placed, ScalesThenMoves) {
    const std::vector<Point> placed = Placed({{1, 2}, {-1, 0}}, 10, 20, 2);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_DOUBLE_EQ(placed[0].x, 12);
    EXPECT_DOUBLE_EQ(placed[0].y, 24);
    EXPECT_DOUBLE_EQ(placed[1].x, 8);
    EXPECT_DOUBLE_EQ(placed[1].y, 20);
}

}  // namespace
}  // namespace picturegen
