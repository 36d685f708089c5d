// The lossless picture track's repeats: a picture shown before, however many
// others came between, is its packet again, and one that differs anywhere is
// coded afresh; either way every decoded frame is the picture given.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "media_probe.h"
#include "temp_dir.h"
#include "video_canvas.h"
#include "video_file.h"
#include "video_picture_track.h"

extern "C" {
#include <libavutil/md5.h>
}

namespace {

// A black canvas with a coloured block whose place and colour follow `n`.
pc::Frame Picture(int n) {
    pc::Frame frame{pc::kCanvasWidth, pc::kCanvasHeight,
                    std::vector<uint32_t>(static_cast<size_t>(pc::kCanvasWidth) * pc::kCanvasHeight, 0)};
    for (int y = 40 * (n % 8); y < 40 * (n % 8) + 30; ++y)
        for (int x = 60 * n; x < 60 * n + 50; ++x) frame.pixels[static_cast<size_t>(y) * frame.width + x] = 0x102030u * (n + 1);
    return frame;
}

// ffmpeg's framemd5 of the picture decoded as RGB.
std::string Md5OfRgb(const pc::Frame& frame) {
    std::vector<uint8_t> rgb;
    for (uint32_t pixel : frame.pixels)
        rgb.insert(rgb.end(), {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)});
    uint8_t digest[16];
    av_md5_sum(digest, rgb.data(), static_cast<int>(rgb.size()));
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

TEST(LosslessPictureTrack, PicturesSeenBeforeAreNotCodedAgainAndEveryFrameDecodesExactly) {
    testing_support::TempDir dir;
    const std::string path = (dir.path() / "track.mkv").string();

    std::vector<pc::Frame> pictures;
    for (int n = 0; n < 10; ++n) pictures.push_back(Picture(n));
    pc::Frame lastRowChanged = pictures[0];
    lastRowChanged.pixels.back() = 0xFFFFFF;
    // Picture 0 after nine others, then it with one pixel changed (shown
    // twice), then one from the middle again.
    std::vector<const pc::Frame*> shown;
    for (const pc::Frame& picture : pictures) shown.push_back(&picture);
    shown.insert(shown.end(), {&pictures[0], &lastRowChanged, &lastRowChanged, &pictures[5]});

    {
        pc::VideoFile file;
        pc::PictureTrack track;
        ASSERT_TRUE(file.Create(path, "matroska")) << file.error();
        ASSERT_TRUE(track.Open(file, pc::VideoFormat::kMatroska, 1)) << file.error();
        ASSERT_TRUE(file.Start(nullptr)) << file.error();
        for (size_t i = 0; i < shown.size(); ++i) {
            const bool unchanged = i > 0 && shown[i] == shown[i - 1];
            ASSERT_TRUE(track.Add(*shown[i], static_cast<int64_t>(i), unchanged)) << file.error();
        }
        ASSERT_TRUE(track.Finish(static_cast<int64_t>(shown.size()))) << file.error();
        ASSERT_TRUE(file.Finish()) << file.error();
        EXPECT_EQ(track.picturesCoded(), 11);   // the ten, and the changed one
    }

    const std::vector<std::string> decoded = testing_support::FrameHashes(path);
    ASSERT_EQ(decoded.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        const std::string hash = decoded[i].substr(decoded[i].find_first_not_of(' '));
        EXPECT_EQ(hash, Md5OfRgb(*shown[i])) << "frame " << i;
    }
}

}  // namespace
