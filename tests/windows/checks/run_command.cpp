// Runs one Windows command line exactly as given, waits for it and ends with
// its exit code (125 when it cannot be started):
//   run_command COMMAND_LINE
// For a test that needs a command line Wine's own would quote otherwise, such
// as an NSIS uninstaller's "_?=FOLDER", which must stand unquoted at its end.
#include <windows.h>

#include <string>

int main() {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args || count != 2) return 125;
    std::wstring command = args[1];
    LocalFree(args);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 125;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 125;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
