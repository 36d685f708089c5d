#include "requester.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "console.h"
#include "cpu.h"
#include "field_editor.h"
#include "request_file.h"
#include "screen_fader.h"

namespace orderdesk {

namespace {

constexpr int kColourBlack = 0;
constexpr int kColourLightGrey = 7;
constexpr int kColourWhite = 15;

constexpr unsigned kScreenHoldMs = 2000;

constexpr int kEntryRequest = 1;
constexpr int kEntryQuit = 2;

// The form's places on the panel of the form screen.
constexpr int kPromptRow = 9;
constexpr int16_t kFieldColumn = 53;
constexpr int kUpperFieldRow = 11;
constexpr int kLowerFieldRow = 12;
constexpr int16_t kFieldLength = 20;
constexpr int16_t kInitialsLength = 3;

int menuSelection = kEntryRequest;
RequestForm requestForm;

struct Prompt {
    std::string_view text;
    int column;
};

void WritePrompt(const Prompt& prompt) {
    pc::ConsoleMoveCursor(prompt.column, kPromptRow);
    pc::ConsoleWriteLine(prompt.text);
}

// One page: a prompt over the upper field, then, when given, a second prompt
// written over the first for the lower field. The upper answer stays in view.
void FormPage(const Prompt& prompt, TextValue& upper, const std::optional<Prompt>& lowerPrompt,
              TextValue& lower, int16_t lowerLength = kFieldLength) {
    ShowScreen(kFormScreen);
    WritePrompt(prompt);
    EditField(kFieldColumn, kUpperFieldRow, kFieldLength, upper);
    if (lowerPrompt) WritePrompt(*lowerPrompt);
    EditField(kFieldColumn, kLowerFieldRow, lowerLength, lower);
}

void ShowMenu() { ShowScreen(menuSelection == kEntryRequest ? kMenuRequestScreen : kMenuQuitScreen); }

// A full change of screen, unseen behind the fades.
void FadeToScreen(const TextScreen& screen) {
    ScreenFadeOut();
    pc::ConsoleClearScreen();
    ShowScreen(screen);
    ScreenFadeIn();
}

void MakeRequest() {
    pc::ConsoleSetForeground(kColourBlack);
    pc::ConsoleSetBackground(kColourLightGrey);
    FillRequestForm(requestForm);
    WriteRequestFile(requestForm);
    ShowScreen(kMenuRequestScreen);
}

void Quit() {
    // The exit screen covers the whole screen, so nothing is cleared first.
    ScreenFadeOut();
    ShowScreen(kExitScreen);
    ScreenFadeIn();
    pc::ConsoleDelay(kScreenHoldMs);
    ScreenFadeOut();
    pc::ConsoleSetForeground(kColourLightGrey);
    pc::ConsoleSetBackground(kColourBlack);
    pc::ConsoleClearScreen();
}

}  // namespace

void ShowScreen(const TextScreen& screen) {
    std::memcpy(pc::VideoMemory(pc::kTextSegment), screen.data(), screen.size());
}

void FillRequestForm(RequestForm& form) {
    FormPage({"Enter BBS Name", 56}, form.bbsName, Prompt{"Enter BBS Init.", 56}, form.bbsInitials, kInitialsLength);
    FormPage({" Stats Page1 ", 56}, form.stats[0], std::nullopt, form.stats[1]);
    FormPage({" Stats Page2 ", 56}, form.stats[2], std::nullopt, form.stats[3]);
    FormPage({" Nodes Page1 ", 56}, form.nodes[0], std::nullopt, form.nodes[1]);
    FormPage({" Nodes Page2 ", 56}, form.nodes[2], std::nullopt, form.nodes[3]);
    FormPage({"   Sysops    ", 56}, form.sysops, Prompt{"  CoSysops   ", 56}, form.coSysops);
    FormPage({" Prefered Artist", 54}, form.preferredArtist, Prompt{" ANSi,RIP or VGA", 54}, form.artFormat);
    FormPage({" Comments p1 ", 56}, form.comments[0], std::nullopt, form.comments[1]);
    FormPage({" Comments p2 ", 56}, form.comments[2], std::nullopt, form.comments[3]);
}

void RunRequester() {
    HideCursor();
    FadeToScreen(kIntroScreen);
    pc::ConsoleDelay(kScreenHoldMs);
    FadeToScreen(kMenuRequestScreen);
    pc::ConsoleSetForeground(kColourWhite);
    menuSelection = kEntryRequest;

    for (;;) {
        // Every other key, the 0 before an extended key's scan code included,
        // is passed over, so the arrows act through their scan codes 48h
        // ("H") and 50h ("P").
        switch (pc::ConsoleReadKey()) {
        case '8':
        case 'H':
            menuSelection = menuSelection > kEntryRequest ? menuSelection - 1 : kEntryQuit;
            ShowMenu();
            break;
        case '2':
        case 'P':
            menuSelection = menuSelection < kEntryQuit ? menuSelection + 1 : kEntryRequest;
            ShowMenu();
            break;
        case '\r':
            if (menuSelection == kEntryQuit) {
                Quit();
                return;
            }
            MakeRequest();
            break;
        default:
            break;
        }
    }
}

int Main() {
    pc::ConsoleStart();
    InitScreenFader();
    RunRequester();
    RestoreCursor();
    pc::ConsoleSetForeground(kColourLightGrey);
    pc::ConsoleSetBackground(kColourBlack);
    pc::ConsoleClearScreen();
    ScreenFadeIn();
    return 0;
}

}  // namespace orderdesk
