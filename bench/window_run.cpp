// Runs one program in its window (DISPLAY must be set) and prints what it
// cost, from the kernel's own accounting:
//   window_run --name TITLE [--at MS:ACTION]... -- PROGRAM [ARG]...
// TITLE is the window's whole title, or its start followed by '*'.
// ACTION, at MS after the window is shown:
//   mark          the program's CPU time so far, summed over its threads (ns)
//   key:KEYS      xdotool's keys (focus first), e.g. key:Return or key:a+b
//   stop          SIGTERM
// Prints key=value lines: shown_ms (exec to the window shown), one
// "mark_MS=NS AT" per mark (AT: when it was taken, ms after shown), then code, cpu_s (user+system, microseconds as the
// kernel counts them), peak_rss_kb, max_threads and wall_s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// How long a program may run on after its last action, and after SIGTERM.
constexpr double kGraceMs = 30000;
constexpr double kKillMs = 5000;

struct Action {
    int ms = 0;
    std::string what;
};

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of every thread the process has now, in nanoseconds.
long long ProcessCpuNs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) return -1;
    long long total = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        long long runNs = 0;
        if (stat >> runNs) total += runNs;
    }
    closedir(dir);
    return total;
}

int ThreadCount(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return 0;
}

// A viewable window titled `name` among the root's children and theirs (a
// window manager puts one frame around it).
Window FindWindow(Display* display, Window parent, const std::string& name, int depth) {
    Window root = 0, up = 0, found = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* title = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &title) && title != nullptr) {
            const bool named = name.back() == '*' ? std::strncmp(title, name.c_str(), name.size() - 1) == 0 : name == title;
            if (named && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(title);
        }
        if (found == 0 && depth > 0) found = FindWindow(display, children[i], name, depth - 1);
    }
    if (children) XFree(children);
    return found;
}

void SendKeys(Window window, const std::string& keys) {
    const std::string command = "timeout 5 xdotool windowfocus --sync " + std::to_string(window) + " key --delay 0 '" +
                                keys + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "window_run: xdotool failed for %s\n", keys.c_str());
}

// Windows come and go while they are looked at (an OpenGL renderer replaces
// the first one): a request about one that went is no error here.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

int Usage() {
    std::fprintf(stderr, "usage: window_run --name TITLE [--at MS:mark|key:KEYS|stop]... -- PROGRAM [ARG]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string name;
    std::vector<Action> actions;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--") break;
        if (first + 1 >= argc) return Usage();
        const std::string value = argv[++first];
        if (arg == "--name") {
            name = value;
        } else if (arg == "--at") {
            const size_t colon = value.find(':');
            if (colon == std::string::npos) return Usage();
            actions.push_back({std::atoi(value.c_str()), value.substr(colon + 1)});
        } else {
            return Usage();
        }
    }
    if (name.empty() || first + 1 >= argc) return Usage();
    std::stable_sort(actions.begin(), actions.end(), [](const Action& a, const Action& b) { return a.ms < b.ms; });

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_run: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXError);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[first + 1], argv + first + 1);
        std::perror("window_run: exec");
        _exit(127);
    }
    if (pid < 0) return 1;

    double stopSent = 0;   // ms after the start when SIGTERM went, 0: not yet
    int maxThreads = 0;
    Window window = 0;
    Clock::time_point shown{};
    size_t next = 0;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t ended = wait4(pid, &status, WNOHANG, &usage);
        if (ended == pid) break;
        maxThreads = std::max(maxThreads, ThreadCount(pid));
        if (window == 0) {
            window = FindWindow(display, DefaultRootWindow(display), name, 1);
            if (window != 0) {
                shown = Clock::now();
                std::printf("shown_ms=%.1f\n", MsSince(start));
            } else if (stopSent == 0 && MsSince(start) > 20000) {
                std::fprintf(stderr, "window_run: no window titled %s\n", name.c_str());
                kill(pid, SIGTERM);
                stopSent = MsSince(start);
            } else if (stopSent > 0 && MsSince(start) > stopSent + kKillMs) {
                kill(pid, SIGKILL);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // A program still running well after its last action is stopped, and
        // killed if it will not stop: the run always ends.
        const double lastMs = actions.empty() ? 0 : actions.back().ms;
        if (stopSent == 0 && MsSince(shown) > lastMs + kGraceMs) {
            std::fprintf(stderr, "window_run: %s still runs %.0f s after its last action: stopped\n", name.c_str(),
                         kGraceMs / 1000);
            kill(pid, SIGTERM);
            stopSent = MsSince(start);
        } else if (stopSent > 0 && MsSince(start) > stopSent + kKillMs) {
            kill(pid, SIGKILL);
        }
        if (next < actions.size() && MsSince(shown) >= actions[next].ms) {
            const Action& action = actions[next++];
            if (action.what == "mark")
                std::printf("mark_%d=%lld %.1f\n", action.ms, ProcessCpuNs(pid), MsSince(shown));
            else if (action.what == "stop")
                kill(pid, SIGTERM);
            else if (action.what.rfind("key:", 0) == 0)
                // An OpenGL renderer may have replaced the first window by another.
                SendKeys(FindWindow(display, DefaultRootWindow(display), name, 1), action.what.substr(4));
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double wall = MsSince(start) / 1000;
    XCloseDisplay(display);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("code=%d\ncpu_s=%.6f\npeak_rss_kb=%ld\nmax_threads=%d\nwall_s=%.3f\n",
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), cpu, usage.ru_maxrss, maxThreads,
                wall);
    return 0;
}
