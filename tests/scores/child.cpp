#include "child.h"

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

uid_t nobody_uid() {
    const passwd* user = getpwnam("nobody");
    return user ? user->pw_uid : static_cast<uid_t>(-1);
}

gid_t nogroup_gid() {
    const group* g = getgrnam("nogroup");
    return g ? g->gr_gid : static_cast<gid_t>(-1);
}

bool can_run_unprivileged(std::string& why) {
    if (geteuid() != 0) {
        why = "not root: cannot give files to another user or drop to nobody";
        return false;
    }
    if (nobody_uid() == static_cast<uid_t>(-1) || nogroup_gid() == static_cast<gid_t>(-1)) {
        why = "no user nobody or group nogroup on this machine";
        return false;
    }
    return true;
}

namespace {

[[noreturn]] void child(int out, const std::function<std::string()>& work, bool unprivileged) {
    if (unprivileged && (setgroups(0, nullptr) != 0 || setgid(nogroup_gid()) != 0 || setuid(nobody_uid()) != 0)) {
        _exit(99);
    }
    const std::string report = work();
    std::size_t done = 0;
    while (done < report.size()) {
        const ssize_t n = write(out, report.data() + done, report.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(98);
        done += static_cast<std::size_t>(n);
    }
    _exit(0);
}

}  // namespace

ChildRun run_in_child(const std::function<std::string()>& work, bool unprivileged,
                      std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    ChildRun run;
    int ends[2];
    if (pipe(ends) != 0) return run;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        close(ends[0]);
        close(ends[1]);
        return run;
    }
    if (pid == 0) {
        close(ends[0]);
        child(ends[1], work, unprivileged);
    }
    close(ends[1]);
    const auto end = start + timeout;
    bool open = true;
    while (open) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        pollfd in{ends[0], POLLIN, 0};
        if (poll(&in, 1, static_cast<int>(left)) <= 0) continue;
        char block[4096];
        const ssize_t n = read(ends[0], block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) open = false;
        if (n > 0) run.report.append(block, static_cast<std::size_t>(n));
    }
    close(ends[0]);
    int status = 0;
    if (open) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else {
        waitpid(pid, &status, 0);
        run.finished = true;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return run;
}
