// Starts a command and reports, from X events, when its window is mapped.
//   zevra-bench-map-watch TITLE COMMAND [ARG...]
// Prints "pid N" once the command is started and "mapped MS" once a top-level
// window titled TITLE is mapped (milliseconds since the start), then waits for
// the command and ends with its status. A line "close" on its input asks that
// window to close, as a window manager would (WM_DELETE_WINDOW). Gives up
// after 60 s without a window.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int titled(Display* display, Window window, const char* title) {
    char* name = NULL;
    if (!XFetchName(display, window, &name) || !name) return 0;
    const int same = strcmp(name, title) == 0;
    XFree(name);
    return same;
}

static int exit_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

static void request_close(Display* display, Window window) {
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Until the command ends, answers each "close" line of the input.
static int serve_close_requests(Display* display, Window window, pid_t child) {
    char line[64];
    int status = 0;
    while (waitpid(child, &status, WNOHANG) != child) {
        struct pollfd input = {.fd = STDIN_FILENO, .events = POLLIN};
        if (poll(&input, 1, 200) <= 0) continue;
        if (!fgets(line, sizeof line, stdin)) {
            waitpid(child, &status, 0);
            break;
        }
        if (strcmp(line, "close\n") == 0) request_close(display, window);
    }
    XCloseDisplay(display);
    return exit_status(status);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: zevra-bench-map-watch TITLE COMMAND [ARG...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "map-watch: no X display\n");
        return 2;
    }
    const int x_fd = ConnectionNumber(display);
    fcntl(x_fd, F_SETFD, FD_CLOEXEC);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const double started = now_ms();
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        const int nothing = open("/dev/null", O_RDONLY);
        if (nothing >= 0) dup2(nothing, STDIN_FILENO);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    printf("pid %d\n", (int)child);
    fflush(stdout);

    const double deadline = started + 60000;
    int status = 0;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.override_redirect) continue;
            if (!titled(display, event.xmap.window, argv[1])) continue;
            printf("mapped %.1f\n", now_ms() - started);
            fflush(stdout);
            return serve_close_requests(display, event.xmap.window, child);
        }
        if (waitpid(child, &status, WNOHANG) == child) {
            fprintf(stderr, "map-watch: the command ended before its window was mapped\n");
            return exit_status(status);
        }
        if (now_ms() > deadline) {
            fprintf(stderr, "map-watch: no window titled %s\n", argv[1]);
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return 3;
        }
        struct pollfd wait_for = {.fd = x_fd, .events = POLLIN};
        poll(&wait_for, 1, 200);
    }
}
