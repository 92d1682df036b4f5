#include "search/input.h"

#include <cerrno>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <conio.h>
#include <fcntl.h>
#include <io.h>
#else
#include <sys/select.h>
#include <unistd.h>
#endif

InputBuffer standard_input;

namespace {

constexpr unsigned READ_CHUNK = 4096;

enum Readiness { NOTHING_READY, READY, BROKEN };

#ifdef _WIN32
// Looked up at the first test and kept for the life of the process.
bool input_checked = false;
HANDLE input_handle = nullptr;
bool input_is_pipe = false;
// What the next read may ask for: on a pipe no more than the peek saw, so the read cannot wait.
unsigned input_readable = READ_CHUNK;

void check_input(int descriptor) {
    input_checked = true;
    input_handle = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    input_is_pipe = !GetConsoleMode(input_handle, &mode);
    // The buffer drops the CR itself; text mode would read on past a CR to look for its LF,
    // and wait there when the peek saw nothing after it.
    _setmode(descriptor, _O_BINARY);
}
#endif

// The one place where the builds differ: may the descriptor be read without blocking?
// With `wait`, blocks until it may.
Readiness descriptor_ready(int descriptor, bool wait) {
#ifdef _WIN32
    if (!input_checked)
        check_input(descriptor);
    input_readable = READ_CHUNK;
    if (wait)
        return READY;
    if (input_is_pipe) {
        DWORD available = 0;
        // Fails on a file or a closed pipe, whose read then returns at once: data or the end.
        if (!PeekNamedPipe(input_handle, nullptr, 0, nullptr, &available, nullptr))
            return READY;
        if (available == 0)
            return NOTHING_READY;
        if (available < input_readable)
            input_readable = available;
        return READY;
    }
    // A console: one key pressed and the read waits for the whole line.
    return _kbhit() ? READY : NOTHING_READY;
#else
    for (;;) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(descriptor, &readable);
        timeval no_wait = {0, 0};
        const int n = select(descriptor + 1, &readable, nullptr, nullptr, wait ? nullptr : &no_wait);
        if (n > 0)
            return READY;
        if (n == 0)
            return NOTHING_READY;
        if (errno != EINTR)
            return BROKEN;
        if (!wait)
            return NOTHING_READY;
    }
#endif
}

long read_descriptor(int descriptor, char* out, unsigned size) {
#ifdef _WIN32
    return _read(descriptor, out, size < input_readable ? size : input_readable);
#else
    return static_cast<long>(::read(descriptor, out, size));
#endif
}

// One read of what the descriptor offers; a descriptor that cannot be read counts as ended.
void fill(InputBuffer& in, bool wait) {
    if (in.at_end)
        return;
    const Readiness r = descriptor_ready(in.descriptor, wait);
    if (r == NOTHING_READY)
        return;
    if (r == BROKEN) {
        in.at_end = true;
        return;
    }
    char chunk[READ_CHUNK];
    const long n = read_descriptor(in.descriptor, chunk, READ_CHUNK);
    if (n > 0)
        in.data.append(chunk, static_cast<size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
        in.at_end = true;
}

// End of the first line that starts at `from` (the index of its '\n', or the buffer's size for a
// last line without one after the end of input); npos when no whole line starts there.
size_t line_end(const InputBuffer& in, size_t from) {
    const size_t p = in.data.find('\n', from);
    if (p != std::string::npos)
        return p;
    if (in.at_end && in.data.size() > from)
        return in.data.size();
    return std::string::npos;
}

void copy_line(const InputBuffer& in, size_t from, size_t end, std::string& line) {
    line.assign(in.data, from, end - from);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

void cut_line(InputBuffer& in, size_t from, size_t end, std::string& line) {
    copy_line(in, from, end, line);
    in.data.erase(from, end < in.data.size() ? end - from + 1 : end - from);
}

} // namespace

bool input_line_waiting() {
    InputBuffer& in = standard_input;
    if (line_end(in, in.kept) != std::string::npos)
        return true;
    fill(in, false);
    return line_end(in, in.kept) != std::string::npos;
}

bool peek_waiting_line(std::string& line) {
    const InputBuffer& in = standard_input;
    const size_t end = line_end(in, in.kept);
    if (end == std::string::npos)
        return false;
    copy_line(in, in.kept, end, line);
    return true;
}

bool take_waiting_line(std::string& line) {
    InputBuffer& in = standard_input;
    const size_t end = line_end(in, in.kept);
    if (end == std::string::npos)
        return false;
    cut_line(in, in.kept, end, line);
    return true;
}

void keep_waiting_line() {
    InputBuffer& in = standard_input;
    const size_t end = line_end(in, in.kept);
    if (end != std::string::npos)
        in.kept = end < in.data.size() ? end + 1 : end;
}

bool read_input_line(std::string& line) {
    InputBuffer& in = standard_input;
    for (;;) {
        const size_t end = line_end(in, 0);
        if (end != std::string::npos) {
            const size_t taken = end < in.data.size() ? end + 1 : end;
            cut_line(in, 0, end, line);
            in.kept = in.kept > taken ? in.kept - taken : 0;
            return true;
        }
        if (in.at_end)
            return false;
        fill(in, true);
    }
}

bool input_at_end() {
    const InputBuffer& in = standard_input;
    return in.at_end && in.data.size() <= in.kept;
}
