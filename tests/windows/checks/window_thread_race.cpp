// Puts Allegro's window thread, on demand, in the order of events that once
// kept the game's window from ever showing on a busy machine: the thread has
// just seen a WM_PAINT in its queue when the main thread's redraw of the
// window (the library's own set_close_button_callback, as allegro_init calls
// it) sends it a WM_PAINT and so paints the window; then the main thread
// installs the mouse and the keyboard, which wait for the window thread to
// take their events.
//   window_thread_race    exit 0 and "came back" when the installs returned;
//                         exit 3 when they still had not after 20 s (the
//                         window thread waits for the WM_PAINT that is gone);
//                         exit 2 when the order could not be set up.
// A hook on the window thread's message retrieval holds it just after it has
// seen the WM_PAINT, until the redraw is waiting for it.
#include <allegro.h>
#include <winalleg.h>

#include <cstdio>

namespace {

HANDLE seen = nullptr;      // the window thread has seen the WM_PAINT
HANDLE released = nullptr;  // and may go on
volatile LONG armed = 0;

LRESULT CALLBACK on_message_taken(int code, WPARAM removal, LPARAM message) {
    const MSG* taken = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && taken->message == WM_PAINT && InterlockedExchange(&armed, 0)) {
        SetEvent(seen);
        WaitForSingleObject(released, 10000);
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

// The redraw below sends its WM_PAINT and waits for it: the window thread is
// let go only once that message is surely queued for it.
DWORD WINAPI release_soon(void*) {
    Sleep(300);
    SetEvent(released);
    return 0;
}

DWORD WINAPI give_up_later(void*) {
    Sleep(20000);
    std::puts("stuck: the window thread never took the mouse's event");
    std::fflush(stdout);
    ExitProcess(3);
}

int fail(const char* what) {
    std::printf("not set up: %s\n", what);
    return 2;
}

}  // namespace

int main() {
    if (allegro_init() != 0) return fail("allegro_init");
    const HWND window = win_get_window();
    seen = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    released = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // winalleg.h leaves STRICT off, and HOOKPROC untyped.
    const HHOOK hook = SetWindowsHookEx(WH_GETMESSAGE, reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(on_message_taken)), nullptr,
                                        GetWindowThreadProcessId(window, nullptr));
    if (!hook) return fail("the hook");

    InterlockedExchange(&armed, 1);
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    if (WaitForSingleObject(seen, 10000) != WAIT_OBJECT_0) return fail("no WM_PAINT seen");
    CloseHandle(CreateThread(nullptr, 0, release_soon, nullptr, 0, nullptr));
    set_close_button_callback(nullptr);  // redraws the window and waits until it is painted

    CloseHandle(CreateThread(nullptr, 0, give_up_later, nullptr, 0, nullptr));
    install_timer();
    install_mouse();
    install_keyboard();
    std::puts("came back");
    std::fflush(stdout);
    UnhookWindowsHookEx(hook);
    allegro_exit();
    return 0;
}
END_OF_MAIN()
