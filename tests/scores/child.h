// Code run in a forked child of the test, as this user or as an unprivileged
// one, reporting back through a pipe. The child never returns into the test
// (it ends with _exit), and one still running at the timeout is killed by its
// PID, so a hang fails the test instead of stopping the suite.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct ChildRun {
    bool finished = false;  // false: still running at the timeout, and killed
    int exitCode = -1;
    std::string report;  // what `work` returned
    std::chrono::milliseconds took{0};
};

// nobody and nogroup, who can write only what is given to them.
uid_t nobody_uid();
gid_t nogroup_gid();

// Whether this process may run code as nobody:nogroup; `why` says why not.
bool can_run_unprivileged(std::string& why);

ChildRun run_in_child(const std::function<std::string()>& work, bool unprivileged,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// `count` children at once, as several games: each waits until all of them
// are there, then runs work(i). Their runs in the order of i; the timeout is
// for them all.
std::vector<ChildRun> run_together(int count, const std::function<std::string(int)>& work, bool unprivileged,
                                   std::chrono::milliseconds timeout);
