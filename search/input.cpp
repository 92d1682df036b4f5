#include "search/input.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <utility>

#ifdef _WIN32
#include "search/windows_api.h"

#include <conio.h>
#include <fcntl.h>
#include <io.h>
#else
#include <sys/select.h>
#include <unistd.h>
#endif

InputBuffer standard_input;

namespace {

constexpr unsigned READ_CHUNK = 65536;

// Static: the search looks at the input from deep in its recursion.
char chunk[READ_CHUNK];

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

// The line ends: it joins the waiting ones, unless it was too long to keep.
void end_line(InputBuffer& in) {
    if (in.discarding) {
        in.discarding = false;
        return;
    }
    std::string line;
    line.swap(in.partial);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    in.waiting.push_back(std::move(line));
}

void add_bytes(InputBuffer& in, const char* p, size_t n) {
    const char* const end = p + n;
    while (p < end) {
        const char* const line_end = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* const stop = line_end ? line_end : end;
        const size_t length = static_cast<size_t>(stop - p);
        if (!in.discarding) {
            if (in.partial.size() + length > INPUT_LINE_LIMIT) {
                std::string().swap(in.partial);
                in.discarding = true;
                std::cout << "info string input line longer than " << INPUT_LINE_LIMIT << " bytes discarded"
                          << std::endl;
            } else {
                in.partial.append(p, length);
            }
        }
        if (!line_end)
            return;
        end_line(in);
        p = line_end + 1;
    }
}

void end_input(InputBuffer& in) {
    in.at_end = true;
    if (!in.partial.empty() && !in.discarding)
        end_line(in);
    in.discarding = false;
    in.partial.clear();
}

// One read of what the descriptor offers; a descriptor that cannot be read counts as ended.
// The number of bytes read.
size_t fill(InputBuffer& in, bool wait) {
    if (in.at_end)
        return 0;
    const Readiness r = descriptor_ready(in.descriptor, wait);
    if (r == NOTHING_READY)
        return 0;
    if (r == BROKEN) {
        end_input(in);
        return 0;
    }
    const long n = read_descriptor(in.descriptor, chunk, READ_CHUNK);
    if (n > 0) {
        add_bytes(in, chunk, static_cast<size_t>(n));
        return static_cast<size_t>(n);
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
        end_input(in);
    return 0;
}

void read_ready_input(InputBuffer& in) {
    for (size_t total = 0; total < READY_READ_LIMIT;) {
        const size_t n = fill(in, false);
        if (n == 0)
            return;
        total += n;
    }
}

} // namespace

size_t read_ready_chunk() {
    return fill(standard_input, false);
}

bool input_line_waiting() {
    InputBuffer& in = standard_input;
    if (in.waiting.empty())
        read_ready_input(in);
    return !in.waiting.empty();
}

const std::string* waiting_line() {
    const InputBuffer& in = standard_input;
    return in.waiting.empty() ? nullptr : &in.waiting.front();
}

bool take_waiting_line(std::string& line) {
    InputBuffer& in = standard_input;
    if (in.waiting.empty())
        return false;
    line = std::move(in.waiting.front());
    in.waiting.pop_front();
    return true;
}

void drop_waiting_line() {
    InputBuffer& in = standard_input;
    if (!in.waiting.empty())
        in.waiting.pop_front();
}

void keep_waiting_line() {
    InputBuffer& in = standard_input;
    if (in.waiting.empty())
        return;
    in.kept.push_back(std::move(in.waiting.front()));
    in.waiting.pop_front();
}

bool read_input_line(std::string& line) {
    InputBuffer& in = standard_input;
    std::deque<std::string>* const sources[2] = {&in.kept, &in.waiting};
    for (;;) {
        for (std::deque<std::string>* lines : sources) {
            if (!lines->empty()) {
                line = std::move(lines->front());
                lines->pop_front();
                return true;
            }
        }
        if (in.at_end)
            return false;
        fill(in, true);
    }
}

bool input_at_end() {
    const InputBuffer& in = standard_input;
    return in.at_end && in.waiting.empty();
}
