#pragma once
// A test mailbox with TLS from a test CA of its own, and mail settings that reach it.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "mailbox_process.h"
#include "notify/notify_settings.h"
#include "sim_fixture.h"
#include "transport/web_request.h"

namespace railgrab::testing {

inline constexpr const char* kMailAccount = "grabber@mail.test";
inline constexpr const char* kMailPassword = "Mail-Secret-42";
inline constexpr const char* kMailRecipient = "owner@phone.test";

class TestMailbox {
  public:
    // `tlsFolder`: the folder of a simulator's CA and certificate, to serve with those (one CA
    // for both servers, as in the demo); empty: a CA of the mailbox's own.
    explicit TestMailbox(const std::string& mode = "accept", const std::string& tlsFolder = "");

    // Switched on, the right login, the port of `security`.
    MailSettings Settings(MailSecurity security = MailSecurity::kImplicitTls) const;
    // Trusts the mailbox's CA only (no system store), with short time-outs.
    TransportConfig Transport() const;
    std::vector<nlohmann::json> Messages() const;
    std::vector<nlohmann::json> Attempts() const;

  private:
    TempDir dir_;
    std::string caFile_;
    std::unique_ptr<railsim::MailboxProcess> process_;
};

// `config` with the time-outs of a real send (30 s): the simulator's test settings are short, and
// a first TLS exchange under ThreadSanitizer can take longer.
TransportConfig Patient(TransportConfig config);

// Polls `done` every 20 ms until it holds or `seconds` pass; whether it held.
bool WaitFor(const std::function<bool()>& done, int seconds = 60);

}  // namespace railgrab::testing
