// Starts a program on the X display and reports, as one line of JSON:
//   map_ms   time from the start to the first top-level window it maps
//   cpu_ms   CPU time its live threads had used by then (load-independent)
//   faults   page faults (minor and major) it had taken by then
//   rss_MiB  its resident memory once it has been idle for --idle-ms
//   pss_MiB  the same as proportional set size (shared pages split)
// then stops it. benchmarks/startup_compare.sh runs it for the app and a
// bare Qt window in turn.
//
//   startup_probe [--idle-ms N] [--timeout-ms N] -- program [arguments...]

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace startup_probe {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A "Key:   123 kB" line of a /proc file, in MiB; negative when missing.
double procKiBField(pid_t pid, const char* file, const char* key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    const std::size_t keyLength = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, keyLength, key) == 0 && line.size() > keyLength && line[keyLength] == ':')
            return std::strtod(line.c_str() + keyLength + 1, nullptr) / 1024.0;
    }
    return -1;
}

// Nanoseconds on a CPU summed over the process's live threads
// (/proc/PID/task/TID/schedstat, first field); negative when unreadable.
double cpuMsOfThreads(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    double ns = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        double onCpu = 0;
        if (in >> onCpu)
            ns += onCpu;
    }
    closedir(dir);
    return ns / 1e6;
}

// Minor plus major faults from /proc/PID/stat (fields 10 and 12); -1 when
// unreadable.
long pageFaults(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces: the fields start after its ')'.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long minor = -1, major = -1;
    // Field 3 (state) is the first after the name.
    for (int number = 3; number <= 12 && fields >> field; ++number) {
        if (number == 10)
            minor = std::atol(field.c_str());
        else if (number == 12)
            major = std::atol(field.c_str());
    }
    return minor < 0 || major < 0 ? -1 : minor + major;
}

int run(int argc, char** argv)
{
    int idleMs = 3000;
    int timeoutMs = 20000;
    int at = 1;
    for (; at < argc; ++at) {
        if (std::strcmp(argv[at], "--") == 0) {
            ++at;
            break;
        }
        if (std::strcmp(argv[at], "--idle-ms") == 0 && at + 1 < argc)
            idleMs = std::atoi(argv[++at]);
        else if (std::strcmp(argv[at], "--timeout-ms") == 0 && at + 1 < argc)
            timeoutMs = std::atoi(argv[++at]);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[at]);
            return 2;
        }
    }
    if (at >= argc) {
        std::fprintf(stderr, "usage: startup_probe [--idle-ms N] [--timeout-ms N] -- program [arguments...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    // Every window a client maps below the root shows as a MapNotify here.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[at], argv + at);
        std::perror("exec");
        _exit(127);
    }
    double mapMs = -1;
    double cpuMs = -1;
    long faults = -1;
    const int fd = ConnectionNumber(display);
    while (mapMs < 0 && msSince(start) < timeoutMs) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect && mapMs < 0) {
                mapMs = msSince(start);
                cpuMs = cpuMsOfThreads(child);
                faults = pageFaults(child);
            }
        }
        if (mapMs >= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 5);
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "the program ended before it mapped a window\n");
            return 1;
        }
    }
    if (mapMs < 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        std::fprintf(stderr, "no window within %d ms\n", timeoutMs);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
    const double rss = procKiBField(child, "status", "VmRSS");
    const double pss = procKiBField(child, "smaps_rollup", "Pss");
    kill(child, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200 && waitpid(child, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (kill(child, 0) == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    XCloseDisplay(display);
    std::printf("{\"map_ms\": %.2f, \"cpu_ms\": %.2f, \"faults\": %ld, \"rss_MiB\": %.2f, \"pss_MiB\": %.2f}\n",
                mapMs, cpuMs, faults, rss, pss);
    return 0;
}

} // namespace startup_probe

int main(int argc, char** argv)
{
    return startup_probe::run(argc, argv);
}
