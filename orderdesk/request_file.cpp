#include "request_file.h"

#include <string_view>

#include "dos_services.h"
#include "program_exit.h"

namespace orderdesk {

namespace {

template <size_t N>
struct RepeatedChar {
    char bytes[N];
    constexpr explicit RepeatedChar(char c) : bytes{} {
        for (char& b : bytes) b = c;
    }
    constexpr std::string_view View() const { return {bytes, N}; }
};

constexpr RepeatedChar<36> kBlankLine{' '};
constexpr RepeatedChar<40> kRule{'\xC4'};
constexpr std::string_view kTitle = "Thornvex Incorporated Art Requester v1.0";

// Every label is 21 characters wide before its colon and space.
constexpr std::string_view kBbsNameLabel = "BBS Name             : ";
constexpr std::string_view kBbsInitialsLabel = "BBS initals          : ";
constexpr std::string_view kStatsContinuedLabel = "Stats.. (cont.)      : ";
constexpr std::string_view kStatsLabel = "Stats..              : ";
constexpr std::string_view kNodesLabel = "Node #.. (cont.)     : ";
constexpr std::string_view kSysopsLabel = "Sysops               : ";
constexpr std::string_view kCoSysopsLabel = "CoSysops             : ";
constexpr std::string_view kPreferredArtistLabel = "Prefered Artist      : ";
constexpr std::string_view kArtFormatLabel = "ANSi,RIP or VGA      : ";
constexpr std::string_view kCommentsLabel = "Comments #.. (cont.) : ";

void Check(int ioResult, const pc::CodePlace& where) {
    if (ioResult != 0) pc::RunTimeError(ioResult, where);
}

// One line, its result tested before the next begins; each call site is a
// place of its own in the error line.
void WriteLine(pc::TextOutputFile& file, std::string_view label, std::string_view value,
               pc::CodePlace where = pc::CodePlace::Here()) {
    int result = pc::TextWrite(file, label);
    if (result == 0) result = pc::TextWrite(file, value);
    if (result == 0) result = pc::TextWrite(file, "\n");
    Check(result, where);
}

void WriteLine(pc::TextOutputFile& file, std::string_view text,
               pc::CodePlace where = pc::CodePlace::Here()) {
    WriteLine(file, text, {}, where);
}

}  // namespace

void WriteRequestFile(const RequestForm& form) {
    // Initials are used as typed, whatever they hold: the system judges the name.
    char nameBytes[sizeof form.bbsInitials.chars + sizeof kRequestFileSuffix];
    std::string_view initials = form.bbsInitials.Text();
    const std::string_view suffix = kRequestFileSuffix;
    initials.copy(nameBytes, initials.size());
    suffix.copy(nameBytes + initials.size(), suffix.size());
    const std::string_view name(nameBytes, initials.size() + suffix.size());

    pc::TextOutputFile file;
    Check(pc::TextRewrite(file, name), pc::CodePlace::Here());

    WriteLine(file, kBlankLine.View());
    WriteLine(file, kTitle);
    WriteLine(file, kRule.View());
    WriteLine(file, kBlankLine.View());
    WriteLine(file, kBbsNameLabel, form.bbsName.Text());
    WriteLine(file, kBbsInitialsLabel, form.bbsInitials.Text());
    WriteLine(file, kStatsContinuedLabel, form.stats[0].Text());
    WriteLine(file, kStatsContinuedLabel, form.stats[1].Text());
    WriteLine(file, kStatsContinuedLabel, form.stats[2].Text());
    WriteLine(file, kStatsLabel, form.stats[3].Text());
    WriteLine(file, kNodesLabel, form.nodes[0].Text());
    WriteLine(file, kNodesLabel, form.nodes[1].Text());
    WriteLine(file, kNodesLabel, form.nodes[2].Text());
    WriteLine(file, kNodesLabel, form.nodes[3].Text());
    WriteLine(file, kSysopsLabel, form.sysops.Text());
    WriteLine(file, kCoSysopsLabel, form.coSysops.Text());
    WriteLine(file, kPreferredArtistLabel, form.preferredArtist.Text());
    WriteLine(file, kArtFormatLabel, form.artFormat.Text());
    WriteLine(file, kCommentsLabel, form.comments[0].Text());
    WriteLine(file, kCommentsLabel, form.comments[1].Text());
    WriteLine(file, kCommentsLabel, form.comments[2].Text());
    WriteLine(file, kCommentsLabel, form.comments[3].Text());
    WriteLine(file, kBlankLine.View());
    WriteLine(file, kRule.View());

    Check(pc::TextClose(file), pc::CodePlace::Here());
}

}  // namespace orderdesk
