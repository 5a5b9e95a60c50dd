#pragma once
// A private X server for tests that open windows.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Starts its own Xvfb and points DISPLAY at it until it goes.
class Xvfb {
public:
    Xvfb() {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return;
        // Xvfb picks a free display itself and writes its number to the pipe,
        // so tests running side by side never share a server.
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            if (!freopen("/dev/null", "w", stderr)) _exit(127);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                   (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ok_ = !number.empty();
        if (const char* d = std::getenv("DISPLAY")) before_ = d;
        if (ok_) setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        // Later tests in the same process must not meet a server that is gone.
        if (ok_) {
            if (before_.empty()) unsetenv("DISPLAY");
            else setenv("DISPLAY", before_.c_str(), 1);
        }
    }
    bool ok() const { return ok_; }

private:
    pid_t pid_ = -1;
    bool ok_ = false;
    std::string before_;
};
