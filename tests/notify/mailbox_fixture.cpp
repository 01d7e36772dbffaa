/*
 * Runs a mailbox process with TLS for a test and hands out both ends needed to reach it: login
 * settings for the sender, and a transport that trusts the CA behind the mailbox's certificate.
 * The constructor picks the certificate, keeps the CA path and starts the process; the other
 * methods read from those two. Recorded mail and attempts arrive as JSON text and are parsed
 * afresh on each call, so a test can poll them.
 */
#include "mailbox_fixture.h"

#include <chrono>
#include <thread>

#include "tls_material.h"

namespace railgrab::testing {

TestMailbox::TestMailbox(const std::string& mode, const std::string& tlsFolder) {
    const railsim::TlsFiles tls =
        tlsFolder.empty()
            ? railsim::MakeFreshTlsMaterial(dir_.Path() + "/tls", "railgrab mailbox test CA")
            : railsim::EnsureTlsMaterial(tlsFolder);
    caFile_ = tls.caCert;
    // dir_ is declared before process_, so the process object is destroyed before the folder it
    // was given.
    process_ = std::make_unique<railsim::MailboxProcess>(railsim::MailboxOptions{
        tls.serverCert, tls.serverKey, dir_.Path() + "/mail", kMailAccount, kMailPassword, mode});
}

MailSettings TestMailbox::Settings(MailSecurity security) const {
    MailSettings mail;
    mail.on = true;
    mail.server = "127.0.0.1";
    mail.security = security;
    // Port and security mode must change together, because implicit TLS starts with a handshake
    // and STARTTLS with plain text.
    mail.port = security == MailSecurity::kImplicitTls ? process_->ImplicitTlsPort()
                                                       : process_->StartTlsPort();
    mail.account = kMailAccount;
    mail.password = kMailPassword;
    mail.recipient = kMailRecipient;
    return mail;
}

TransportConfig TestMailbox::Transport() const {
    TransportConfig config{caFile_};
    config.systemCaPath.clear();
    return Patient(config);
}

std::vector<nlohmann::json> TestMailbox::Messages() const {
    std::vector<nlohmann::json> out;
    for (const std::string& text : process_->Messages()) out.push_back(nlohmann::json::parse(text));
    return out;
}

std::vector<nlohmann::json> TestMailbox::Attempts() const {
    std::vector<nlohmann::json> out;
    for (const std::string& line : process_->Attempts()) out.push_back(nlohmann::json::parse(line));
    return out;
}

TransportConfig Patient(TransportConfig config) {
    config.connectTimeout = std::chrono::seconds(30);
    config.stallTimeout = std::chrono::seconds(30);
    config.totalTimeout = std::chrono::seconds(30);
    return config;
}

bool WaitFor(const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is tested before the deadline, so one that already holds succeeds even with
    // zero seconds.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace railgrab::testing
