// Start-up and idle figures for the game next to a bare Qt window, on the platform the
// environment selects (offscreen, or xcb when DISPLAY is set and QT_QPA_PLATFORM=xcb).
//
// For each run: fork and exec the program with firstframe.so preloaded; "first frame" is the
// time from fork to the program's first finished repaint, "mapped" (X only) the time from fork
// to the MapNotify of its top-level window, seen by this driver on the root window. VmRSS is
// read 2 s after the window is shown. Then one idle run per program: CPU time and context
// switches of all its threads over a quiet interval.
//
// usage: bench_startup GAME BARE FIRSTFRAME_SO [runs] [idle_seconds] [[NAME=]PROGRAM ...]
// Each further PROGRAM (a build of the game, such as an earlier one) runs from the game's
// folder, alternating with the others; without NAME it is called "velmora without voice".
#include "timing.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifdef VELMORA_BENCH_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace fs = std::filesystem;

namespace {

struct Shown {
    pid_t pid = -1;
    double frameMs = -1;  // fork to first finished repaint
    double mappedMs = -1; // fork to MapNotify (X only)
    double cpuMs = -1;    // CPU time of all its threads when the first frame was reported
};

#ifdef VELMORA_BENCH_X11
Display *display = nullptr;

long windowPid(Window w) {
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success &&
        data && items == 1)
        pid = *reinterpret_cast<long *>(data);
    if (data)
        XFree(data);
    return pid;
}
#endif

std::string slurp(const std::string &path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A "Name:   value" field of /proc/<pid>/status or /proc/<pid>/task/<tid>/status.
long statusField(const std::string &path, const std::string &name) {
    std::istringstream in(slurp(path));
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, name.size() + 1, name + ":") == 0)
            return std::atol(line.c_str() + name.size() + 1);
    return -1;
}

// Resident kilobytes of the font files the process has mapped (fonts are mapped, not read).
long fontRssKb(pid_t pid) {
    std::istringstream in(slurp("/proc/" + std::to_string(pid) + "/smaps"));
    std::string line;
    bool font = false;
    long kb = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find('-') < line.find(' '))
            font = line.find("/fonts/") != std::string::npos;
        else if (font && line.compare(0, 4, "Rss:") == 0)
            kb += std::atol(line.c_str() + 4);
    }
    return kb;
}

struct Usage {
    double cpuNs = 0;  // sum of the threads' run time (schedstat)
    long ticks = 0;    // utime + stime of the process, in clock ticks
    long switches = 0; // voluntary + involuntary context switches of all threads
    int threads = 0;
};

Usage usage(pid_t pid) {
    Usage u;
    const std::string proc = "/proc/" + std::to_string(pid);
    const std::string stat = slurp(proc + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            u.ticks += std::atol(field.c_str());
    if (DIR *d = opendir((proc + "/task").c_str())) {
        while (dirent *e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            const std::string task = proc + "/task/" + e->d_name;
            u.cpuNs += std::atof(slurp(task + "/schedstat").c_str());
            u.switches += statusField(task + "/status", "voluntary_ctxt_switches") +
                          statusField(task + "/status", "nonvoluntary_ctxt_switches");
            ++u.threads;
        }
        closedir(d);
    }
    return u;
}

// Starts `exe` and waits until it has painted its first frame (and, on X, mapped its window).
// Returns pid -1 when it did not within 30 s.
Shown start(const std::string &exe, const std::string &preload) {
    int frame[2];
    if (pipe(frame) != 0)
        return {};
#ifdef VELMORA_BENCH_X11
    if (display) {
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, True); // drop events of earlier runs
    }
#endif
    Shown s;
    const double t0 = bench::wallNs();
    s.pid = fork();
    if (s.pid == 0) {
        close(frame[0]);
        setenv("VELMORA_FRAME_FD", std::to_string(frame[1]).c_str(), 1);
        setenv("LD_PRELOAD", preload.c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(exe.c_str(), exe.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(frame[1]);
    bool wantMap = false;
#ifdef VELMORA_BENCH_X11
    wantMap = display != nullptr;
#endif
    std::string text;
    while (bench::wallNs() - t0 < 30e9 && (s.frameMs < 0 || (wantMap && s.mappedMs < 0))) {
        std::vector<pollfd> fds{{frame[0], POLLIN, 0}};
#ifdef VELMORA_BENCH_X11
        if (display)
            fds.push_back({ConnectionNumber(display), POLLIN, 0});
        while (display && XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == MapNotify && s.mappedMs < 0 && windowPid(e.xmap.window) == s.pid)
                s.mappedMs = (bench::wallNs() - t0) / 1e6;
        }
#endif
        if (poll(fds.data(), fds.size(), 100) > 0 && (fds[0].revents & (POLLIN | POLLHUP))) {
            char buf[64];
            const ssize_t n = read(frame[0], buf, sizeof buf);
            if (n > 0) {
                text.append(buf, size_t(n));
                if (text.find('\n') != std::string::npos) {
                    s.frameMs = (std::stod(text) - t0) / 1e6;
                    s.cpuMs = usage(s.pid).cpuNs / 1e6;
                }
            } else if (s.frameMs < 0) {
                break; // the program closed the pipe or ended without painting
            }
        }
    }
    close(frame[0]);
    if (s.frameMs < 0 || (wantMap && s.mappedMs < 0)) {
        kill(s.pid, SIGKILL);
        waitpid(s.pid, nullptr, 0);
        s.pid = -1;
    }
    return s;
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(50000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct Program {
    Program(std::string n, std::string e) : name(std::move(n)), exe(std::move(e)) {}
    std::string name, exe;
    std::vector<double> frame, cpu, mapped, rssKb, anonKb, fontKb, privateKb;
};

// When VmRSS is read: the figure includes what the program sets up just after it is shown.
constexpr useconds_t rssDelayUs = 2000000;

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(
            stderr,
            "usage: %s GAME BARE FIRSTFRAME_SO [runs] [idle_seconds] [[NAME=]PROGRAM ...]\n",
            argv[0]);
        return 2;
    }
    const int runs = argc > 4 ? std::atoi(argv[4]) : 10;
    const int idleSeconds = argc > 5 ? std::atoi(argv[5]) : 10;
    const std::string preload = fs::absolute(argv[3]).string();
    const char *platform = std::getenv("QT_QPA_PLATFORM");
#ifdef VELMORA_BENCH_X11
    if (platform && std::strcmp(platform, "xcb") == 0 && !(display = XOpenDisplay(nullptr))) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }
#endif

    // The game finds wrd/ and score.ini beside its executable: give it a folder of its own.
    char folderName[] = "/tmp/velmora-bench-XXXXXX";
    if (!mkdtemp(folderName))
        return 1;
    const fs::path folder = folderName;
    fs::create_directory(folder / "wrd");
    fs::copy_file(argv[1], folder / "velmora");
    // The speech module the game loads when its voice is first needed.
    const fs::path module = fs::path(argv[1]).parent_path() / "velmora-speech.so";
    if (fs::exists(module))
        fs::copy_file(module, folder / "velmora-speech.so");
    std::ofstream(folder / "wrd/err.wrd");
    std::ofstream(folder / "wrd/right.wrd");

    std::vector<Program> programs = {{"velmora", (folder / "velmora").string()},
                                     {"bare window", fs::absolute(argv[2]).string()}};
    for (int i = 6; i < argc; ++i) {
        std::string arg = argv[i], name = "velmora without voice";
        if (const size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            arg = arg.substr(eq + 1);
        }
        const fs::path copy = folder / ("program-" + std::to_string(i));
        fs::copy_file(arg, copy);
        programs.push_back({name, copy.string()});
    }
    int failures = 0;
    // One warm-up run each, then the runs alternate between the programs.
    for (int r = -1; r < runs; ++r) {
        for (Program &p : programs) {
            const Shown s = start(p.exe, preload);
            if (s.pid < 0) {
                std::fprintf(stderr, "%s: no window within 30 s\n", p.name.c_str());
                ++failures;
                continue;
            }
            usleep(rssDelayUs);
            const std::string status = "/proc/" + std::to_string(s.pid) + "/status";
            const long rss = statusField(status, "VmRSS"), anon = statusField(status, "RssAnon");
            const long fonts = fontRssKb(s.pid);
            // Memory no other process shares: what the program itself costs the machine.
            const std::string rollup = "/proc/" + std::to_string(s.pid) + "/smaps_rollup";
            const long own =
                statusField(rollup, "Private_Clean") + statusField(rollup, "Private_Dirty");
            stop(s.pid);
            if (r < 0)
                continue;
            p.frame.push_back(s.frameMs * 1e6);
            p.cpu.push_back(s.cpuMs * 1e6);
            if (s.mappedMs >= 0)
                p.mapped.push_back(s.mappedMs * 1e6);
            p.rssKb.push_back(double(rss));
            p.anonKb.push_back(double(anon));
            p.fontKb.push_back(double(fonts));
            p.privateKb.push_back(double(own));
        }
    }

    std::printf("platform %s, %d runs each (after one warm-up run), medians\n",
                platform ? platform : "(default)", runs);
    for (const Program &p : programs) {
        if (p.frame.empty())
            continue;
        std::printf("%s\n", p.name.c_str());
        bench::printRow("  fork to first frame painted", p.frame, 1e6, "ms");
        bench::printRow("  CPU time by then (all threads)", p.cpu, 1e6, "ms");
        if (!p.mapped.empty())
            bench::printRow("  fork to window mapped (MapNotify)", p.mapped, 1e6, "ms");
        std::printf("  %-42s median %10.1f MB   min %10.1f   max %10.1f\n", "VmRSS 2 s after shown",
                    bench::median(p.rssKb) / 1024,
                    *std::min_element(p.rssKb.begin(), p.rssKb.end()) / 1024,
                    *std::max_element(p.rssKb.begin(), p.rssKb.end()) / 1024);
        std::printf("  %-42s median %10.1f MB\n", "  of which anonymous (RssAnon)",
                    bench::median(p.anonKb) / 1024);
        std::printf("  %-42s median %10.1f MB\n", "  of which mapped font files",
                    bench::median(p.fontKb) / 1024);
        std::printf("  %-42s median %10.1f MB\n", "private (Private_Clean + Private_Dirty)",
                    bench::median(p.privateKb) / 1024);
    }
    const Program &bare = programs[1];
    for (const Program &p : programs) {
        if (&p == &bare || p.frame.empty() || bare.frame.empty())
            continue;
        std::printf("ratios %s / bare window: first frame %.2fx, its CPU time %.2fx",
                    p.name.c_str(), bench::median(p.frame) / bench::median(bare.frame),
                    bench::median(p.cpu) / bench::median(bare.cpu));
        if (!p.mapped.empty() && !bare.mapped.empty())
            std::printf(", mapped %.2fx", bench::median(p.mapped) / bench::median(bare.mapped));
        std::printf(", VmRSS %.2fx, RssAnon %.2fx, private %.2fx\n",
                    bench::median(p.rssKb) / bench::median(bare.rssKb),
                    bench::median(p.anonKb) / bench::median(bare.anonKb),
                    bench::median(p.privateKb) / bench::median(bare.privateKb));
    }

    // Idle: the window shown, nothing started; what the process does on its own.
    if (idleSeconds > 0) {
        std::printf("idle over %d s, starting 2 s after the window is shown\n", idleSeconds);
        for (Program &p : programs) {
            const Shown s = start(p.exe, preload);
            if (s.pid < 0) {
                ++failures;
                continue;
            }
            usleep(2000000);
            const Usage a = usage(s.pid);
            usleep(useconds_t(idleSeconds) * 1000000u);
            const Usage b = usage(s.pid);
            stop(s.pid);
            std::printf("  %-22s CPU %8.3f ms (utime+stime %ld ticks), context switches %ld, "
                        "threads %d\n",
                        p.name.c_str(), (b.cpuNs - a.cpuNs) / 1e6, b.ticks - a.ticks,
                        b.switches - a.switches, b.threads);
        }
    }
    fs::remove_all(folder);
    return failures ? 1 : 0;
}
