// The documents against the programs: every option a man page or the
// README's list of window options names is one the programs take (their
// --help texts list what they take), and every option they take is named.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using Options = std::set<std::string>;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Standard output of a command (where --help goes).
std::string Output(const std::string& command) {
    std::string text;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    pclose(pipe);
    return text;
}

// The options a text names: "--word" and "-x", not the dash inside a word
// ("co-operators") nor a number ("-1").
Options OptionsIn(const std::string& text) {
    static const std::regex option(R"((^|[^A-Za-z0-9_\-])(--[a-z][a-z0-9\-]*[a-z0-9]|-[a-zA-Z])(?![A-Za-z0-9\-]))");
    Options found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        found.insert((*it)[2].str());
    return found;
}

// A man page's text with roff's escaped dashes as plain ones.
std::string ManText(const std::string& page) {
    std::string text = ReadWhole(std::string(REPO_ROOT) + "/dist/man/" + page);
    return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

std::string Program(const std::string& name) { return "'" + std::string(BUILD_DIR) + "/release/" + name + "'"; }

// What a shipped program takes: its window's options and its terminal's.
Options TakenBy(const std::string& name) {
    Options taken = OptionsIn(Output(Program(name) + " --help"));
    const Options terminal = OptionsIn(Output(Program(name) + " --terminal --help"));
    taken.insert(terminal.begin(), terminal.end());
    return taken;
}

std::string Listed(const Options& options) {
    std::string text;
    for (const std::string& option : options) text += " " + option;
    return text;
}

void ExpectSameOptions(const Options& documented, const Options& taken, const std::string& document) {
    ASSERT_FALSE(taken.empty()) << "the programs' --help said nothing (not built?)";
    Options unknown, unnamed;
    for (const std::string& option : documented)
        if (!taken.count(option)) unknown.insert(option);
    for (const std::string& option : taken)
        if (!documented.count(option)) unnamed.insert(option);
    EXPECT_TRUE(unknown.empty()) << document << " names options no program takes:" << Listed(unknown);
    EXPECT_TRUE(unnamed.empty()) << document << " does not name:" << Listed(unnamed);
}

TEST(Documents, OptionFinderTellsOptionsFromDashesInWords) {
    EXPECT_EQ(OptionsIn("  -h, --help  --esc-delay MS, co-operators, -1, x--y, (--dir), --opt=VALUE"),
              (Options{"--dir", "--esc-delay", "--help", "--opt", "-h"}));
}

TEST(Documents, ManPagesNameTheOptionsTheProgramsTake) {
    Options loaders;
    for (const char* edition : {"bannera", "bannerb", "bannerc"}) {
        const Options taken = TakenBy(edition);
        loaders.insert(taken.begin(), taken.end());
    }
    ExpectSameOptions(OptionsIn(ManText("bannera.6")), loaders, "bannera(6)");
    ExpectSameOptions(OptionsIn(ManText("orderdesk.6")), TakenBy("orderdesk"), "orderdesk(6)");
    ExpectSameOptions(OptionsIn(ManText("pcrun.1")), OptionsIn(Output("'" + std::string(BUILD_DIR) + "/pcrun' --help")),
                      "pcrun(1)");
}

// The README's paragraph that lists the window's own options.
TEST(Documents, ReadmeListsTheWindowsOptions) {
    const std::string readme = ReadWhole(std::string(REPO_ROOT) + "/README.md");
    const std::string start = "The window's own options";
    const size_t from = readme.find(start);
    ASSERT_NE(from, std::string::npos) << "no paragraph \"" << start << "\" in README.md";
    const size_t to = readme.find("\n\n", from);
    const Options listed = OptionsIn(readme.substr(from, to - from));
    Options window = OptionsIn(Output(Program("bannera") + " --help"));
    const Options orderdesk = OptionsIn(Output(Program("orderdesk") + " --help"));
    window.insert(orderdesk.begin(), orderdesk.end());
    // The help's pointer to the terminal's own help is not a window option.
    window.erase("--terminal");
    window.erase("-h");
    ExpectSameOptions(listed, window, "the README's window options");
}

}  // namespace
