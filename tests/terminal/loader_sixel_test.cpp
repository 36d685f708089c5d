// A loader on a terminal over a pair of pipes: a terminal that answers the
// device attributes with sixel gets the picture as sixel images, whose last
// one (the picture faded in, waiting for its key) has the pixels and colours
// of the headless runner's snapshot of that moment; the picture is cleared
// when the text screen comes, and none is left at the end. A terminal that
// does not answer gets no image, and the picture phase still waits for its key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "door_process.h"
#include "png_reader.h"
#include "shell_quoted.h"
#include "sixel_decoder.h"
#include "temp_dir.h"

namespace {

using testing_support::DoorProcess;
using testing_support::SixelPicture;

constexpr char kProgram[] = "bannerc";
constexpr char kQuestions[] = "\x1b[c";
constexpr char kImageStart[] = "\x1bP";
constexpr char kClear[] = "\x1b[2J";
// 8x16 cells: twice the picture's size fills 80x25 of them.
constexpr char kSixelAnswer[] = "\x1b[6;16;8t\x1b[?62;4;22c";

// The headless runner's frame while the picture waits for its key.
testing_support::Image SnapshotOfTheWaitingPicture(const testing_support::TempDir& dir) {
    const std::string png = dir.str() + "/waiting.png";
    const std::string command = testing_support::ShellQuoted(std::string(BUILD_DIR) + "/pcrun") + " " + kProgram +
                                " --dir " + testing_support::ShellQuoted(dir.str()) + " --key 3000:Enter --snapshot " +
                                testing_support::ShellQuoted("2000:" + png) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("pcrun failed: " + command);
    return testing_support::ReadPng(png);
}

int Percent(int level) { return (level * 100 + 127) / 255; }

// The pixels of `picture` that do not show the snapshot at twice its size.
int PixelsUnlike(const SixelPicture& picture, const testing_support::Image& snapshot) {
    if (picture.width != 2 * snapshot.width || picture.height != 2 * snapshot.height) return -1;
    int unlike = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const int reg = picture.At(x, y);
            const uint32_t rgb = snapshot.At(x / 2, y / 2);
            const std::array<int, 3> wanted{Percent(rgb >> 16 & 0xFF), Percent(rgb >> 8 & 0xFF), Percent(rgb & 0xFF)};
            if (reg < 0 || picture.colours[reg] != wanted) ++unlike;
        }
    }
    return unlike;
}

bool HasCompleteImage(const std::string& sent) {
    const size_t start = sent.find(kImageStart);
    return start != std::string::npos && sent.find("\x1b\\", start) != std::string::npos;
}

// After the queries: the images of the fade in, then quiet while the key is waited for.
void UpToTheWaitingPicture(DoorProcess& loader) {
    ASSERT_TRUE(loader.ReadUntilQuiet(1.0, [&] { return HasCompleteImage(loader.sent); }))
        << "no picture came, or it did not stop changing";
    // The answer reached no key wait: the picture phase still waits, nothing cleared it.
    EXPECT_EQ(loader.sent.find(kClear, loader.sent.find(kImageStart)), std::string::npos);
}

// On a tty the ended program's screen stays until a key: keys go on until it ends.
void ToTheEnd(DoorProcess& loader, bool tty = false) {
    int code = -1;
    for (int tries = 0; tries < (tty ? 60 : 1) && code == -1; ++tries) {
        loader.Send("x");
        code = loader.Wait(tty ? 0.5 : 20);
    }
    EXPECT_EQ(code, 0);
    const size_t lastImage = loader.sent.rfind(kImageStart);
    ASSERT_NE(lastImage, std::string::npos);
    EXPECT_NE(loader.sent.find(kClear, lastImage), std::string::npos);
    EXPECT_FALSE(loader.screen.imageShown());
}

TEST(LoaderSixel, AnsweredTerminalGetsThePictureAsTheRunnerShowsIt) {
    testing_support::TempDir dir;
    const testing_support::Image snapshot = SnapshotOfTheWaitingPicture(dir);
    DoorProcess loader(DoorProcess::Link::Pipes, dir.str(), {"--terminal", "--dir", dir.str()}, kProgram);
    ASSERT_TRUE(loader.ReadUntil([&] { return loader.sent.find(kQuestions) != std::string::npos; }));
    loader.Send(kSixelAnswer);
    UpToTheWaitingPicture(loader);
    const std::vector<SixelPicture> pictures = testing_support::DecodeSixels(loader.sent);
    ASSERT_GE(pictures.size(), 2u) << "the fade in came as one picture";
    EXPECT_EQ(PixelsUnlike(pictures.back(), snapshot), 0);
    EXPECT_GT(PixelsUnlike(pictures.front(), snapshot), 0);   // a step of the fade, darker
    ToTheEnd(loader);
}

TEST(LoaderSixel, ASlowLineDropsTheFadesStepsAndEndsOnThePicture) {
    testing_support::TempDir dir;
    const testing_support::Image snapshot = SnapshotOfTheWaitingPicture(dir);
    DoorProcess loader(DoorProcess::Link::Pipes, dir.str(), {"--terminal", "--dir", dir.str()}, kProgram);
    loader.ShrinkOutputPipe();
    ASSERT_TRUE(loader.ReadUntil([&] { return loader.sent.find(kQuestions) != std::string::npos; }));
    loader.Send(kSixelAnswer);
    // Nothing read for longer than the fade in takes: the line is backed up.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    UpToTheWaitingPicture(loader);
    const std::vector<SixelPicture> pictures = testing_support::DecodeSixels(loader.sent);
    // The image that was on its way when the line stopped, then the picture as it stands.
    ASSERT_GE(pictures.size(), 1u);
    EXPECT_LE(pictures.size(), 3u);
    EXPECT_EQ(PixelsUnlike(pictures.back(), snapshot), 0);
    ToTheEnd(loader);
}

TEST(LoaderSixel, OnATtyTheCellSizeComesFromItsPixelsAndTheLastRowStaysFree) {
    testing_support::TempDir dir;
    // 80x25 cells of 16x32 pixels: four times the picture would fill the
    // window to its last row, where a terminal scrolls; three times fits.
    const winsize size{25, 80, 1280, 800};
    DoorProcess loader(DoorProcess::Link::Pty, dir.str(), {"--terminal", "--dir", dir.str()}, kProgram, &size);
    ASSERT_TRUE(loader.ReadUntil([&] { return loader.sent.find(kQuestions) != std::string::npos; }));
    loader.Send("\x1b[?62;4c");
    UpToTheWaitingPicture(loader);
    const std::vector<SixelPicture> pictures = testing_support::DecodeSixels(loader.sent);
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures.back().width, 960);
    EXPECT_EQ(pictures.back().height, 600);
    ToTheEnd(loader, true);
}

TEST(LoaderSixel, AHangUpDuringThePictureLeavesNoImage) {
    testing_support::TempDir dir;
    DoorProcess loader(DoorProcess::Link::Pipes, dir.str(), {"--terminal", "--dir", dir.str()}, kProgram);
    ASSERT_TRUE(loader.ReadUntil([&] { return loader.sent.find(kQuestions) != std::string::npos; }));
    loader.Send(kSixelAnswer);
    UpToTheWaitingPicture(loader);
    ASSERT_TRUE(loader.screen.imageShown());
    loader.HangUp();
    EXPECT_EQ(loader.Wait(), 255);
    EXPECT_FALSE(loader.screen.imageShown());
    EXPECT_TRUE(loader.screen.cursorVisible());
}

TEST(LoaderSixel, ALateAnswerIsNoKeyAndStillBringsThePicture) {
    testing_support::TempDir dir;
    DoorProcess loader(DoorProcess::Link::Pipes, dir.str(), {"--terminal", "--dir", dir.str()}, kProgram);
    ASSERT_TRUE(loader.ReadUntil([&] { return loader.sent.find(kQuestions) != std::string::npos; }));
    // Well into the picture's fade.
    loader.ReadUntilQuiet(0.8, [] { return true; });
    EXPECT_EQ(loader.sent.find(kImageStart), std::string::npos);
    loader.Send(kSixelAnswer);
    UpToTheWaitingPicture(loader);
    ToTheEnd(loader);
}

TEST(LoaderSixel, ATerminalThatDoesNotAnswerGetsNoImage) {
    testing_support::TempDir dir;
    DoorProcess loader(DoorProcess::Link::Pipes, dir.str(), {"--terminal", "--dir", dir.str()}, kProgram);
    ASSERT_TRUE(loader.ReadUntilQuiet(1.5, [&] { return loader.sent.find(kQuestions) != std::string::npos; }));
    loader.Send("x");
    EXPECT_EQ(loader.Wait(), 0);
    EXPECT_EQ(loader.sent.find(kImageStart), std::string::npos);
    EXPECT_EQ(loader.screen.images(), 0);
}

TEST(LoaderSixel, SixelOffAsksNothingAndOnNeedsNoAnswer) {
    testing_support::TempDir dir;
    {
        DoorProcess loader(DoorProcess::Link::Pipes, dir.str(), {"--terminal", "--sixel", "off"}, kProgram);
        ASSERT_TRUE(loader.ReadUntilQuiet(1.0, [&] { return !loader.sent.empty(); }));
        loader.Send("x");
        EXPECT_EQ(loader.Wait(), 0);
        EXPECT_EQ(loader.sent.find(kQuestions), std::string::npos);
        EXPECT_EQ(loader.sent.find(kImageStart), std::string::npos);
    }
    {
        DoorProcess loader(DoorProcess::Link::Pipes, dir.str(), {"--terminal", "--sixel=on"}, kProgram);
        UpToTheWaitingPicture(loader);
        // No cell size told: twice the picture's size.
        const std::vector<SixelPicture> pictures = testing_support::DecodeSixels(loader.sent);
        ASSERT_FALSE(pictures.empty());
        EXPECT_EQ(pictures.back().width, 640);
        EXPECT_EQ(pictures.back().height, 400);
        ToTheEnd(loader);
    }
}

}  // namespace
