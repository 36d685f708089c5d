// The README's pictures in docs/: what `make docs` made (its SHA256SUMS record
// every picture and animation as it wrote them), small enough that each clone
// carries them lightly, and the loaders' animations paced so that a reader
// sees the picture stand and the run end on the credits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "media_probe.h"
#include "shell_quoted.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CommandOutput;
using testing_support::ShellQuoted;

const fs::path kDocs = fs::path(REPO_ROOT) / "docs";
const fs::path kShots = kDocs / "screenshots";

bool HaveCommand(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(ReadmePictures, EachIsWhatMakeDocsRecordedAndNoneIsLeftOut) {
    if (!HaveCommand("sha256sum")) GTEST_SKIP() << "no sha256sum on this machine";
    std::ifstream sums(kShots / "SHA256SUMS");
    ASSERT_TRUE(sums) << "docs/screenshots/SHA256SUMS is missing: run make docs";
    std::set<std::string> listed;
    for (std::string line; std::getline(sums, line);)
        if (line.size() > 66) listed.insert(line.substr(66));
    std::set<std::string> present;
    for (const fs::directory_entry& entry : fs::directory_iterator(kShots)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".png" || extension == ".gif") present.insert(entry.path().filename().string());
    }
    EXPECT_EQ(present, listed) << "pictures in docs/screenshots and those make docs recorded differ";
    const std::string check = "cd " + ShellQuoted(kShots.string()) + " && sha256sum --check --quiet SHA256SUMS 2>&1";
    std::FILE* pipe = popen(check.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << "not as make docs made them:\n" << out;
}

TEST(ReadmePictures, AllOfDocsStaysUnderOneAndAHalfMegabytes) {
    std::uintmax_t bytes = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kDocs))
        if (entry.is_regular_file()) bytes += entry.file_size();
    EXPECT_LT(bytes, 1'500'000u) << "docs/ holds " << bytes << " bytes";
}

// A still stretch of an animation: how long one picture stands, in seconds.
struct Still {
    double start, seconds;
};

// The runs of identical decoded pictures, in order.
std::vector<Still> Stills(const fs::path& file) {
    std::istringstream lines(CommandOutput("ffmpeg -v error -i " + ShellQuoted(file.string()) +
                                           " -map 0:v:0 -vsync passthrough -pix_fmt rgb24 -f framemd5 -"));
    // framemd5: "stream, dts, pts, duration, size, hash" with the time base in a comment.
    double timeBase = 0.01;
    std::vector<Still> stills;
    std::string previous;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("#tb 0:", 0) == 0) {
            const size_t slash = line.find('/');
            timeBase = std::stod(line.substr(6, slash - 6)) / std::stod(line.substr(slash + 1));
        }
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
        if (fields.size() < 6) continue;
        const double pts = std::stod(fields[2]) * timeBase, duration = std::stod(fields[3]) * timeBase;
        if (fields[5] == previous && !stills.empty()) {
            stills.back().seconds = pts + duration - stills.back().start;
        } else {
            stills.push_back({pts, duration});
        }
        previous = fields[5];
    }
    return stills;
}

class LoaderAnimation : public testing::TestWithParam<const char*> {};

TEST_P(LoaderAnimation, ThePictureStandsAboutThreeSecondsAndTheRunEndsOnTheCredits) {
    if (!HaveCommand("ffmpeg")) GTEST_SKIP() << "no ffmpeg on this machine";
    const std::vector<Still> stills = Stills(kShots / (std::string(GetParam()) + ".gif"));
    ASSERT_GE(stills.size(), 3u);
    // The first picture that stands longer than a fade's step is the loader's picture.
    size_t first = 0;
    while (first < stills.size() && stills[first].seconds < 1.0) ++first;
    ASSERT_LT(first, stills.size() - 1) << "no picture stands a second";
    EXPECT_GE(stills[first].seconds, 2.5) << "the picture stands from " << stills[first].start << " s";
    EXPECT_LE(stills[first].seconds, 3.5) << "the picture stands from " << stills[first].start << " s";
    EXPECT_GE(stills.back().seconds, 2.0) << "the credits stand from " << stills.back().start << " s";
    EXPECT_LE(stills.back().seconds, 3.0) << "the credits stand from " << stills.back().start << " s";
}

INSTANTIATE_TEST_SUITE_P(Editions, LoaderAnimation, testing::Values("bannera", "bannerb", "bannerc"));

}  // namespace
