/*
 * Runs a Python mailbox script as a child process and reads what it leaves in a folder. The folder
 * is the only channel back: the child writes its ports there, which the constructor polls for, and
 * later its message records and attempt lines, which the readers load afresh on each call. A
 * constructed object therefore has both ports set and a child that the destructor ends.
 */
#include "mailbox_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "child_process.h"

extern char** environ;

namespace railsim {
namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// With "implicit=4650" at the start of the text, the name's 8 characters plus the equals sign put
// atoi at offset 9, and it reads 4650 up to the first non-digit. A missing name gives 0, which the
// constructor takes as not ready yet.
int PortAfter(const std::string& text, const std::string& name) {
    const std::size_t at = text.find(name + "=");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + name.size() + 1);
}

}  // namespace

MailboxProcess::MailboxProcess(MailboxOptions options) : options_(std::move(options)) {
    std::filesystem::create_directories(options_.folder);
    const std::string portsFile = options_.folder + "/ports";
    // A ports file left by an earlier run would otherwise be taken for the new child's.
    std::filesystem::remove(portsFile);
    std::vector<std::string> args{"/usr/bin/python3",
                                  RAILSIM_MAILBOX_SCRIPT,
                                  "--cert",
                                  options_.certFile,
                                  "--key",
                                  options_.keyFile,
                                  "--folder",
                                  options_.folder,
                                  "--mode",
                                  options_.mode};
    if (!options_.user.empty()) {
        args.insert(args.end(), {"--user", options_.user, "--password", options_.password});
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change until the spawn is done.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, PlainSignals().Get(), argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start the test mailbox");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(portsFile)) {
            const std::string ports = ReadWhole(portsFile);
            implicitPort_ = PortAfter(ports, "implicit");
            startTlsPort_ = PortAfter(ports, "starttls");
            if (implicitPort_ > 0 && startTlsPort_ > 0) return;
        }
        // This waitpid also reaps the child, so its pid is dropped at once.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("the test mailbox ended at its start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The destructor does not run when a constructor throws, so the child has to be ended here.
    Terminate(pid_);
    throw std::runtime_error("the test mailbox did not listen within 20 s");
}

MailboxProcess::~MailboxProcess() {
    Terminate(pid_);
}

std::vector<std::string> MailboxProcess::Messages() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(options_.folder)) {
        if (entry.path().extension() == ".json") names.push_back(entry.path().string());
    }
    // Directory order is unspecified; zero-padded names sort by number.
    std::sort(names.begin(), names.end());
    std::vector<std::string> records;
    for (const std::string& name : names) records.push_back(ReadWhole(name));
    return records;
}

std::vector<std::string> MailboxProcess::Attempts() const {
    std::vector<std::string> lines;
    // Before the first attempt there is no file, and the list comes out empty.
    std::istringstream text(ReadWhole(options_.folder + "/attempts.jsonl"));
    for (std::string line; std::getline(text, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace railsim
