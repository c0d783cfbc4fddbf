// A study tool, never part of the program: times an editor as a whole process on an X display,
// as a user sees it. It starts the command, finds its window by _NET_WM_PID, and watches the
// window's pixels: "first" is when text shows (dark pixels well above what the same program
// shows for an empty file), then it presses Ctrl+End (every 20 ms) until the window shows the file's last
// screen (the test files end in blank lines, so the dark pixels fall back to the empty-file
// count), "end". Then it reads the process's peak resident memory and ends it.
//
// study_x_harness EMPTY_FILE FILE -- command args... (the file's name replaces "{}" in args)
// prints: first_ms end_ms peak_kib

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

long windowPid(Display *d, Window w)
{
    static const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
            Success &&
        data && items == 1)
        pid = *reinterpret_cast<long *>(data);
    if (data)
        XFree(data);
    return pid;
}

// The largest viewable window of process `pid` anywhere under `w`.
Window findWindow(Display *d, Window w, long pid, int &bestArea)
{
    Window found = 0;
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && windowPid(d, w) == pid &&
        a.width * a.height > bestArea && a.width > 200 && a.height > 200) {
        bestArea = a.width * a.height;
        found = w;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            if (Window c = findWindow(d, children[i], pid, bestArea))
                found = c;
        if (children)
            XFree(children);
    }
    return found;
}

// Dark pixels of a window that is painted; -1 while it is not (a window just mapped reads as
// black until its program paints it, which would look like a screen full of text).
long darkPixels(Display *d, Window w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a))
        return -1;
    XImage *image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image)
        return -1;
    long dark = 0, light = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const int luma = (((p >> 16) & 255) * 3 + ((p >> 8) & 255) * 6 + (p & 255)) / 10;
            dark += luma < 110;
            light += luma > 200;
        }
    XDestroyImage(image);
    return light * 2 > long(a.width) * a.height ? dark : -1;
}

long peakKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

pid_t start(const std::vector<std::string> &command, const std::string &file)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (FILE *null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), STDOUT_FILENO);
            dup2(fileno(null), STDERR_FILENO);
        }
        std::vector<std::string> args = command;
        for (std::string &a : args)
            if (a == "{}")
                a = file;
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

Window waitForWindow(Display *d, pid_t pid, Clock::time_point t0)
{
    while (msSince(t0) < 600000) {
        int area = 0;
        if (Window w = findWindow(d, DefaultRootWindow(d), pid, area))
            return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}

void pressCtrlEnd(Display *d, Window w)
{
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    const KeyCode ctrl = XKeysymToKeycode(d, XK_Control_L), end = XKeysymToKeycode(d, XK_End);
    XTestFakeKeyEvent(d, ctrl, True, 0);
    XTestFakeKeyEvent(d, end, True, 0);
    XTestFakeKeyEvent(d, end, False, 0);
    XTestFakeKeyEvent(d, ctrl, False, 0);
    XFlush(d);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: study_x_harness EMPTY_FILE FILE -- command args...\n");
        return 2;
    }
    std::vector<std::string> command(argv + 4, argv + argc);
    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; }); // windows come and go

    // What the program shows for an empty file, once it has settled for a second.
    auto t0 = Clock::now();
    pid_t pid = start(command, argv[1]);
    Window w = waitForWindow(d, pid, t0);
    // A blinking text cursor changes a few pixels; anything more is the window still building.
    long base = -1, last = -100000;
    for (auto settled = Clock::now(); w && msSince(settled) < 1000;) {
        const long now = darkPixels(d, w);
        if (now < 0) {
            settled = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (std::labs(now - last) > 300) {
            settled = Clock::now();
            base = now;
        }
        base = std::max(base, now);
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop(pid);
    if (!w || base < 0) {
        std::fprintf(stderr, "no window for the empty file\n");
        return 1;
    }
    const long textThreshold = base + 4000;
    const long endThreshold = base + 800;

    t0 = Clock::now();
    pid = start(command, argv[2]);
    w = waitForWindow(d, pid, t0);
    double first = -1, end = -1;
    auto lastPress = Clock::now() - std::chrono::seconds(1);
    while (w && msSince(t0) < 900000) {
        const long dark = darkPixels(d, w);
        if (first < 0 && dark > textThreshold)
            first = msSince(t0);
        if (first >= 0) {
            if (dark >= 0 && dark < endThreshold) {
                end = msSince(t0);
                break;
            }
            if (msSince(lastPress) > 20) {
                pressCtrlEnd(d, w);
                lastPress = Clock::now();
            }
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            break;
    }
    const long peak = peakKib(pid);
    stop(pid);
    std::printf("%.0f %.0f %ld\n", first, end, peak);
    return end < 0;
}
