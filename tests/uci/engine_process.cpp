/*
 * Runs a child program with its standard input and output on pipes and talks to it under
 * deadlines. Output has one way in: take_output appends raw bytes to buffer_, read_line cuts lines
 * from it, and read_until and read_to_end are built on read_line. send_raw calls take_output too,
 * so replies that arrive during a write are kept for the next reader. exit_status_ stays -2 until
 * wait_exit has settled it, which tells the destructor whether a child is left to kill and reap.
 */
#include "engine_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The steady clock keeps deadlines right when the system time is changed during a test.
int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

bool starts_with(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix is compared over the characters it has and comes out unequal,
    // so no length check is needed.
    return text.compare(0, prefix.size(), prefix) == 0;
}

EngineProcess::EngineProcess(const std::vector<std::string>& args, uint64_t address_space_limit) {
    // A write to an engine that has died must fail the test, not kill the test program.
    std::signal(SIGPIPE, SIG_IGN);
    int in_pipe[2];
    int out_pipe[2];
    if (pipe(in_pipe) != 0)
        return;
    if (pipe(out_pipe) != 0) {
        close(in_pipe[0]);
        close(in_pipe[1]);
        return;
    }
    std::vector<std::string> argv_text;
    argv_text.push_back(VOMTARN_BINARY);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // These pointers lead into argv_text, which must not change after this loop. execv wants the
    // list to end in a null pointer.
    std::vector<char*> argv;
    for (std::string& a : argv_text)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        // The child must drop its own copy of the input's write end, or it would never see its
        // input end.
        close(in_pipe[0]);
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        if (address_space_limit != 0) {
            rlimit limit;
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(address_space_limit);
            setrlimit(RLIMIT_AS, &limit);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test program.
        _exit(127);
    }
    // While this process held the output's write end, reads from the engine could never reach the
    // end.
    close(in_pipe[0]);
    close(out_pipe[1]);
    if (pid < 0) {
        close(in_pipe[1]);
        close(out_pipe[0]);
        return;
    }
    pid_ = pid;
    to_engine_ = in_pipe[1];
    from_engine_ = out_pipe[0];
    // Without close-on-exec, an engine started later would inherit this end, and close_input would
    // no longer end the first one's input.
    fcntl(to_engine_, F_SETFD, FD_CLOEXEC);
    // POLLOUT promises only some room. A blocking write of a long input could stop here while the
    // engine waits for its output to be read.
    fcntl(to_engine_, F_SETFL, fcntl(to_engine_, F_GETFL) | O_NONBLOCK);
    fcntl(from_engine_, F_SETFD, FD_CLOEXEC);
}

EngineProcess::~EngineProcess() {
    close_input();
    // Once reaped, the process number may belong to another process, so it must not be signalled
    // again.
    if (pid_ > 0 && exit_status_ == -2) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (from_engine_ >= 0)
        close(from_engine_);
}

void EngineProcess::send(const std::string& line) {
    send_raw(line + "\n");
}

void EngineProcess::send_raw(const std::string& bytes) {
    // The engine may answer while it reads: take its output in meanwhile, or both sides would
    // wait on a full pipe.
    size_t done = 0;
    while (to_engine_ >= 0 && done < bytes.size()) {
        pollfd p[2] = {{to_engine_, POLLOUT, 0}, {from_engine_, POLLIN, 0}};
        // After the output has ended its pipe would report a hang-up on every poll, so only the
        // first entry is passed. The time-out covers each wait, not the whole write.
        const int ready = poll(p, output_ended_ ? 1 : 2, REPLY_TIMEOUT_MS);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return;
        if (!output_ended_ && (p[1].revents & (POLLIN | POLLHUP)))
            take_output();
        if (p[0].revents & (POLLERR | POLLHUP))
            return;
        if (!(p[0].revents & POLLOUT))
            continue;
        const ssize_t n = write(to_engine_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

void EngineProcess::take_output() {
    char chunk[65536];
    const ssize_t n = read(from_engine_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
        return;
    if (n <= 0)
        output_ended_ = true;
    else
        buffer_.append(chunk, static_cast<size_t>(n));
}

void EngineProcess::close_input() {
    if (to_engine_ >= 0) {
        close(to_engine_);
        to_engine_ = -1;
    }
}

bool EngineProcess::read_line(std::string& line, int timeout_ms) {
    const int64_t deadline = now_ms() + timeout_ms;
    for (;;) {
        // The buffer is searched before the end flag and the clock are looked at, so lines already
        // received are delivered even after the engine has gone.
        const size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line.assign(buffer_, 0, end);
            buffer_.erase(0, end + 1);
            return true;
        }
        if (output_ended_ || from_engine_ < 0)
            return false;
        const int64_t left = deadline - now_ms();
        if (left <= 0)
            return false;
        pollfd p = {from_engine_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        take_output();
    }
}

bool EngineProcess::read_until(const std::string& prefix, std::vector<std::string>* seen, int timeout_ms) {
    const int64_t deadline = now_ms() + timeout_ms;
    std::string line;
    for (;;) {
        const int64_t left = deadline - now_ms();
        // Each line gets only what is left of the one deadline, so a steady stream of other lines
        // cannot prolong the wait.
        if (left <= 0 || !read_line(line, static_cast<int>(left)))
            return false;
        if (seen)
            seen->push_back(line);
        if (starts_with(line, prefix))
            return true;
    }
}

std::vector<std::string> EngineProcess::read_to_end(int timeout_ms) {
    const int64_t deadline = now_ms() + timeout_ms;
    std::vector<std::string> lines;
    std::string line;
    for (;;) {
        const int64_t left = deadline - now_ms();
        if (left <= 0 || !read_line(line, static_cast<int>(left)))
            break;
        lines.push_back(line);
    }
    // A last line without its line feed still counts.
    if (output_ended_ && !buffer_.empty()) {
        lines.push_back(buffer_);
        buffer_.clear();
    }
    return lines;
}

int EngineProcess::wait_exit(int timeout_ms) {
    // A child can be reaped only once, so later calls return the stored result.
    if (exit_status_ != -2)
        return exit_status_;
    if (pid_ <= 0)
        return -1;
    const int64_t deadline = now_ms() + timeout_ms;
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child runs, which lets the loop check its deadline between
        // short sleeps.
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_)
            break;
        if (r < 0 && errno != EINTR) {
            exit_status_ = -1;
            return exit_status_;
        }
        if (now_ms() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            exit_status_ = -1;
            return exit_status_;
        }
        usleep(2000);
    }
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exit_status_;
}

bool EngineProcess::sync(std::vector<std::string>* seen) {
    send("isready");
    return read_until("readyok", seen);
}

ProgramRun run_program(const std::vector<std::string>& args, const std::string& input) {
    EngineProcess engine(args);
    engine.send_raw(input);
    // Input is closed before reading, because a program that reads to the end of its input would
    // otherwise not finish.
    engine.close_input();
    ProgramRun run;
    run.lines = engine.read_to_end();
    run.status = engine.wait_exit();
    return run;
}
