// The player's files in the browser: IndexedDB keeps them, per site, and
// every writer takes its turn through the Web Locks API, so that two tabs of
// the game are two writers like two games at once on the desktop. The
// browser's side is safe_file_web.js, on the page's main thread: these wait
// for it. Until the browser keeps a copy of a file (the first start could
// not store the table, or the browser stores nothing), the page's own copy
// is the file as it stands.
#include <emscripten/threading.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "shell/platform.h"
#include "shell/platform_web.h"

namespace {

// What the main thread hands back. Its layout is read by safe_file_web.js.
struct Exchange {
    volatile int done = 0;  // set, and the waiter woken, when the rest is filled
    int status = 0;         // a Status
    char* bytes = nullptr;  // malloc'd by the main thread
    int size = 0;
};

enum Status {
    REFUSED = 0,  // no storage, a refused or failed step, or no turn within the wait
    FOUND = 1,    // the browser's copy, in bytes
    ABSENT = 2,   // the browser keeps no copy
    KEPT = 3,     // the browser has committed the write, or there was none to make
};

extern "C" {
void tiro_storage_read(const char* key, Exchange* exchange);
// Waits for the writers' turn (as long as a save may take) and reads; the
// turn lasts until tiro_storage_write, which writes the bytes given, if any.
void tiro_storage_take_turn(const char* key, Exchange* exchange);
void tiro_storage_write(Exchange* exchange, const char* bytes, int size, int write);
}

void wait_for(Exchange& exchange) {
    while (!__atomic_load_n(&exchange.done, __ATOMIC_SEQ_CST)) {
        emscripten_futex_wait(const_cast<int*>(&exchange.done), 0, INFINITY);
    }
    __atomic_store_n(&exchange.done, 0, __ATOMIC_SEQ_CST);
}

// The browser's copy, at most `limit` bytes, or nothing.
std::optional<std::string> taken(Exchange& exchange, std::size_t limit) {
    std::optional<std::string> bytes;
    if (exchange.status == FOUND) {
        bytes.emplace(exchange.bytes, std::min(static_cast<std::size_t>(exchange.size), limit));
    }
    std::free(exchange.bytes);
    exchange.bytes = nullptr;
    return bytes;
}

}  // namespace

bool read_regular_file(const std::string& path, std::size_t limit, std::string& bytes) {
    Exchange exchange;
    tiro_storage_read(path.c_str(), &exchange);
    wait_for(exchange);
    if (const std::optional<std::string> stored = taken(exchange, limit)) {
        bytes = *stored;
        return true;
    }
    return read_packaged_file(path, limit, bytes);
}

// The page's own copy does not count: it is no record of the player's.
bool holds_nothing(const std::string& path) {
    Exchange exchange;
    tiro_storage_read(path.c_str(), &exchange);
    wait_for(exchange);
    const std::optional<std::string> stored = taken(exchange, 1);
    return !stored || stored->empty();
}

bool rewrite_file(const std::string& path, std::size_t limit, const Rewrite& rewrite) {
    Exchange exchange;
    tiro_storage_take_turn(path.c_str(), &exchange);
    wait_for(exchange);
    const bool turn = exchange.status != REFUSED;
    // Another tab may have changed the file since it was last read.
    const std::optional<std::string> current = taken(exchange, limit);
    if (!turn) return false;
    const std::optional<std::string> bytes = rewrite(current ? &*current : nullptr);
    tiro_storage_write(&exchange, bytes ? bytes->data() : nullptr, bytes ? static_cast<int>(bytes->size()) : 0,
                       bytes.has_value());
    wait_for(exchange);
    return exchange.status == KEPT;
}
