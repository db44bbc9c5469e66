/*
 * Runs functions in forked children and gathers the text each returns through a pipe of its own.
 * The children first wait on a shared pipe, which lets them all go when its last writing end
 * closes; the parent then polls the report pipes against one deadline counted from before the
 * first fork. A report pipe that ends means its child is done and can be reaped, while one still
 * open at the deadline means the child is killed.
 */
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
    // The value -1 is no valid user id, so it can stand for "no such user".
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

// Runs `work` and sends what it returned up the pipe `out`; never returns.
[[noreturn]] void child(int out, const std::function<std::string()>& work, bool unprivileged) {
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. A failed step ends the child with 99 before `work` runs with the wrong rights.
    if (unprivileged && (setgroups(0, nullptr) != 0 || setgid(nogroup_gid()) != 0 || setuid(nobody_uid()) != 0)) {
        _exit(99);
    }
    const std::string report = work();
    std::size_t done = 0;
    // A pipe may take only part of a long report, so each write resumes after the bytes already
    // sent.
    while (done < report.size()) {
        const ssize_t n = write(out, report.data() + done, report.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(98);
        done += static_cast<std::size_t>(n);
    }
    // Unlike exit, _exit skips the exit handlers and stdio buffers copied from the test by fork,
    // so buffered output is not printed twice.
    _exit(0);
}

struct Running {
    pid_t pid = -1;
    int report = -1;  // the pipe's reading end, -1 once it has ended
};

// Reads every report until its child closes it or the time is up.
void collect(std::vector<Running>& running, std::vector<ChildRun>& runs, std::chrono::steady_clock::time_point start,
             std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    for (;;) {
        std::vector<pollfd> open;
        // Ended pipes are left out of `open`, so its positions differ from those in `running`:
        // with child 0 done, open[0] belongs to child 1 and whose[0] is 1.
        std::vector<std::size_t> whose;
        for (std::size_t i = 0; i < running.size(); ++i) {
            if (running[i].report < 0) continue;
            open.push_back({running[i].report, POLLIN, 0});
            whose.push_back(i);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(start + timeout - Clock::now()).count();
        if (open.empty() || left <= 0) return;
        // A timeout or an interrupting signal goes back to the top, where the time left is worked
        // out afresh.
        if (poll(open.data(), open.size(), static_cast<int>(left)) <= 0) continue;
        for (std::size_t k = 0; k < open.size(); ++k) {
            // Any event counts, not just POLLIN: a closed writing end may show as a hang-up alone,
            // and the read below then returns 0.
            if (!open[k].revents) continue;
            Running& r = running[whose[k]];
            char block[4096];
            const ssize_t n = read(r.report, block, sizeof block);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                runs[whose[k]].report.append(block, static_cast<std::size_t>(n));
            } else {
                close(r.report);
                r.report = -1;
                runs[whose[k]].took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            }
        }
    }
}

}  // namespace

ChildRun run_in_child(const std::function<std::string()>& work, bool unprivileged,
                      std::chrono::milliseconds timeout) {
    return run_together(1, [&](int) { return work(); }, unprivileged, timeout)[0];
}

std::vector<ChildRun> run_together(int count, const std::function<std::string(int)>& work, bool unprivileged,
                                   std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    std::vector<ChildRun> runs(static_cast<std::size_t>(count));
    std::vector<Running> running(static_cast<std::size_t>(count));
    int go[2];
    // The untouched runs keep finished false and exitCode -1, so the caller sees a failure to
    // start as unfinished runs.
    if (pipe(go) != 0) return runs;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        int ends[2];
        if (pipe(ends) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(ends[0]);
            // The child's own copy of the writing end would keep the read below from ever seeing
            // the pipe's end.
            close(go[1]);
            char c;
            while (read(go[0], &c, 1) < 0 && errno == EINTR) {
            }  // the end of the pipe: every child is there
            close(go[0]);
            child(ends[1], [&] { return work(i); }, unprivileged);
        }
        // While the parent held this end, the report pipe would not end with its child; closing it
        // before the next fork also keeps later children from inheriting it.
        close(ends[1]);
        if (pid < 0) {
            close(ends[0]);
            break;
        }
        running[static_cast<std::size_t>(i)] = {pid, ends[0]};
    }
    close(go[0]);
    // This closes the parent's writing end, the last one once each child has closed its copy, and
    // so releases the children together.
    close(go[1]);
    collect(running, runs, start, timeout);
    for (std::size_t i = 0; i < running.size(); ++i) {
        if (running[i].pid < 0) continue;
        int status = 0;
        // A report still open after collect means that the time ran out; waitpid after the kill
        // leaves no zombie behind.
        if (running[i].report >= 0) {
            close(running[i].report);
            kill(running[i].pid, SIGKILL);
            waitpid(running[i].pid, &status, 0);
            runs[i].took = timeout;
        } else {
            waitpid(running[i].pid, &status, 0);
            runs[i].finished = true;
            // A child ended by a signal still counts as finished, but with exitCode -1.
            runs[i].exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    return runs;
}
