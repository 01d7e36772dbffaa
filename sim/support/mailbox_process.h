#pragma once
// The local test mailbox (sim/test_mailbox.py, an SMTP server with TLS and login on loopback)
// as a child process of a test or benchmark.

#include <sys/types.h>

#include <string>
#include <vector>

namespace railsim {

struct MailboxOptions {
    std::string certFile;  // the server's certificate and key, e.g. from EnsureTlsMaterial
    std::string keyFile;
    std::string folder;  // where messages land; created when missing
    std::string user;    // the one login it takes; empty: any
    std::string password;
    std::string mode = "accept";  // "accept", "refuse" (554 to every DATA), "stall" (no answer)
};

class MailboxProcess {
  public:
    // Starts /usr/bin/python3 test_mailbox.py and waits (at most about 20 s) until it listens.
    // Throws std::runtime_error when it cannot start. It ends by itself when this process does.
    explicit MailboxProcess(MailboxOptions options);
    // SIGTERM, then SIGKILL after about 2 s, and reaps it.
    ~MailboxProcess();
    MailboxProcess(const MailboxProcess&) = delete;
    MailboxProcess& operator=(const MailboxProcess&) = delete;

    int ImplicitTlsPort() const { return implicitPort_; }
    int StartTlsPort() const { return startTlsPort_; }
    const std::string& Folder() const { return options_.folder; }
    // The JSON records (NNNN.json) of the messages taken so far, oldest first.
    std::vector<std::string> Messages() const;
    // The lines of attempts.jsonl: one per DATA, taken, refused or stalled.
    std::vector<std::string> Attempts() const;

  private:
    MailboxOptions options_;
    pid_t pid_ = -1;
    int implicitPort_ = 0;
    int startTlsPort_ = 0;
};

}  // namespace railsim
