// A slow disk under the high-score rewrite, the flushes it was asked for, and
// the locks a network disk refuses.
// A shared library of its own, so that it sits between the test executable,
// whose seams.cpp fails chosen calls and hands the others on, and the C
// library: seams.cpp -> here -> the C library. What is set here holds in
// the processes the test forks too.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace slow_disk {

// From now on every fsync waits `flush` before it flushes, and every write
// to a regular file waits `write` before it writes (zero: no wait).
void set_delays(std::chrono::milliseconds flush, std::chrono::milliseconds write = {});

// The paths that fsync was asked to flush since the last call, in order.
std::vector<std::string> take_flushed();

// From now on an exclusive flock on a folder fails with EBADF, as on a
// network file system, which locks only what is open for writing.
void refuse_folder_locks(bool refuse);

}  // namespace slow_disk
