#pragma once

// Drives the built program as a GUI does: standard input and output on pipes, lines written
// one at a time, replies read with a time-out so that a hang fails the test instead of
// stopping the suite.

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

// Long enough for the sanitizer build on a busy machine; only a hang ever reaches it.
constexpr int REPLY_TIMEOUT_MS = 60000;

class EngineProcess {
public:
    // Starts VOMTARN_BINARY with the arguments; a non-zero address-space limit (bytes) is set
    // on the child before it starts.
    explicit EngineProcess(const std::vector<std::string>& args = {}, uint64_t address_space_limit = 0);
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Writes the line and a line feed.
    void send(const std::string& line);
    // Writes the bytes as they are.
    void send_raw(const std::string& bytes);
    // No more input: the engine sees the end of its standard input.
    void close_input();

    // The next line of output without its line feed; false at a time-out or the end of output.
    bool read_line(std::string& line, int timeout_ms = REPLY_TIMEOUT_MS);
    // Reads lines up to and including the first that starts with `prefix`; every line read goes
    // to `seen` (when given). False when the output ends or times out first.
    bool read_until(const std::string& prefix, std::vector<std::string>* seen = nullptr,
                    int timeout_ms = REPLY_TIMEOUT_MS);
    // Every line up to the end of output.
    std::vector<std::string> read_to_end(int timeout_ms = REPLY_TIMEOUT_MS);

    // Waits for the program to end: its exit status, or -1 after a time-out (the program is
    // then killed) or when it ended by a signal.
    int wait_exit(int timeout_ms = REPLY_TIMEOUT_MS);

    // Sends "isready" and reads up to "readyok": every line before it goes to `seen`.
    bool sync(std::vector<std::string>* seen = nullptr);

private:
    // One read of what the engine has written.
    void take_output();

    pid_t pid_ = -1;
    int to_engine_ = -1;
    int from_engine_ = -1;
    std::string buffer_;
    bool output_ended_ = false;
    int exit_status_ = -2;
};

// Runs the program with the arguments and the whole input at once; its output lines and exit
// status (-1 for a hang or a signal).
struct ProgramRun {
    std::vector<std::string> lines;
    int status;
};
ProgramRun run_program(const std::vector<std::string>& args, const std::string& input);

bool starts_with(const std::string& text, const std::string& prefix);
