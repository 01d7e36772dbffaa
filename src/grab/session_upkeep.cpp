#include "grab/session_upkeep.h"

#include <chrono>

namespace railgrab {

// A worker whose sequence began under an earlier login says nothing: the user has logged in
// again since, and the next attempt goes out with the new session.
void ReportExpiredLogin(EngineState& state, std::uint64_t login) {
    if (state.client->Logins() != login) return;
    if (state.expiredLogin.exchange(login) == login) return;
    state.host->AppendLog("登录已失效，请重新登录\r\n");
    state.host->ReportSessionExpired();
}

void KeepSessionAlive(EngineState& state, const Worker& worker) {
    // Proxy workers never send it: the session belongs to the direct address, which the order
    // sequence uses too.
    if (worker.useProxy || !state.heartbeat.Claim(std::chrono::steady_clock::now())) return;
    // Read before the check: a login made while it is under way is a session it never saw.
    const std::uint64_t login = state.client->Logins();
    if (state.client->CheckUser().outcome == StepOutcome::kNotLoggedIn)
        ReportExpiredLogin(state, login);
}

}  // namespace railgrab
