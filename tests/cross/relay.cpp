// Runs a console program with a Windows pipe as its standard input and copies this program's own
// standard input into that pipe. Under wine a Linux pipe on standard input cannot be peeked, so
// this is how the engine's pipe path gets exercised there.
//
//   relay.exe program.exe [arguments...]
//
// The program's standard output and error are this program's own; the exit status is the
// program's. When the program ends first, the relay ends with it.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HANDLE pipe_in = INVALID_HANDLE_VALUE;

bool write_all(HANDLE to, const char* data, DWORD size) {
    while (size > 0) {
        DWORD wrote = 0;
        if (!WriteFile(to, data, size, &wrote, nullptr))
            return false;
        data += wrote;
        size -= wrote;
    }
    return true;
}

DWORD WINAPI copy_input(LPVOID) {
    const HANDLE own = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(own, buffer, sizeof buffer, &got, nullptr) && got > 0 &&
           write_all(pipe_in, buffer, got)) {
    }
    // The program sees the end of its input only once the last writing handle is gone.
    CloseHandle(pipe_in);
    return 0;
}

// An argument as the Windows runtime will split it again.
void append_quoted(std::string& line, const char* arg) {
    const std::string text(arg);
    if (!text.empty() && text.find_first_of(" \t\"") == std::string::npos) {
        line += text;
        return;
    }
    line += '"';
    size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"')
            line.append(backslashes * 2 + 1, '\\');
        else
            line.append(backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

HANDLE inheritable(HANDLE h) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (h == nullptr || h == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return h;
    return copy;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: relay program [arguments...]\n");
        return 2;
    }

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE pipe_out = INVALID_HANDLE_VALUE;
    if (!CreatePipe(&pipe_out, &pipe_in, &inherit, 0)) {
        std::fprintf(stderr, "relay: CreatePipe failed (%lu)\n", GetLastError());
        return 2;
    }
    SetHandleInformation(pipe_in, HANDLE_FLAG_INHERIT, 0);

    std::string command;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            command += ' ';
        append_quoted(command, argv[i]);
    }

    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = pipe_out;
    startup.hStdOutput = inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
    startup.hStdError = inheritable(GetStdHandle(STD_ERROR_HANDLE));

    PROCESS_INFORMATION child;
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &child)) {
        std::fprintf(stderr, "relay: cannot start %s (%lu)\n", argv[1], GetLastError());
        return 2;
    }
    CloseHandle(pipe_out);
    CloseHandle(child.hThread);

    const HANDLE copier = CreateThread(nullptr, 0, copy_input, nullptr, 0, nullptr);
    if (copier == nullptr) {
        std::fprintf(stderr, "relay: CreateThread failed (%lu)\n", GetLastError());
        TerminateProcess(child.hProcess, 2);
        return 2;
    }

    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(child.hProcess, &status);
    std::fflush(stdout);
    // The copier may still be blocked on our own input; leave without waiting for it.
    ExitProcess(status);
}
