// The program's side of the web front end. The browser has one thread, so
// the program runs on it, and each of its waits gives the browser its turn:
// the program's stack is saved (Asyncify) while the page takes key events,
// plays sound and shows frames, and a waiting program costs no CPU. The clock
// is the page's real one, held back by how late the browser's timers wake.
#pragma once

#include <cstdint>

#include "host.h"
#include "live_host.h"
#include "page_audio.h"
#include "page_files.h"
#include "page_screen.h"

namespace pc {

class Machine;

class PageHost : public Host {
public:
    explicit PageHost(PageFiles& files);

    int64_t NowNs() const override;
    // Feeds the page's keys to the machine, shows the screen at each emulated
    // frame in which it changed, and sleeps in between.
    void WaitUntil(int64_t deadlineNs, const std::function<bool()>& ready) override;
    bool WriteStdout(std::string_view bytes) override;
    AudioDevice* Audio() override { return &audio_; }

    // From the page's key handler, while the program sleeps: the codes the
    // keyboard sends, or a character key typed under the visitor's layout,
    // as the window sends them.
    void QueueKey(KeyInput key);

    // After the program's end: the sound stops, its files and last screen
    // go to the page, and the screen stays (still blinking) for good.
    [[noreturn]] void HoldLastScreen(const Machine& machine);

private:
    void SleepUntil(int64_t targetNs);

    int64_t RealNs() const;

    double startMs_;
    int64_t lateNs_ = 0;   // how far the program's clock is behind the page's
    int64_t nextFileLookNs_ = 0;
    KeyQueue keys_;
    PageScreen screen_;
    PageFiles& files_;
    PageAudio audio_;
};

}  // namespace pc
