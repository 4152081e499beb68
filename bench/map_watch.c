// Starts a command and reports, from X events, when its window is mapped.
//   zevra-bench-map-watch TITLE COMMAND [ARG...]
// Prints "pid N" once the command is started and "mapped MS" once a top-level
// window titled TITLE is mapped (milliseconds since the start), then waits for
// the command and ends with its status. Gives up after 60 s without a window.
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
            XCloseDisplay(display);
            waitpid(child, &status, 0);
            return exit_status(status);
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
