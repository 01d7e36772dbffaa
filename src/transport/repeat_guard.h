#pragma once

#include <cstddef>

namespace railgrab {

// Keeps one exchange from sending a request twice that must go once. libcurl sends a request
// again on a new connection, unasked, when the kept connection it went out on ended before a
// byte of its answer came back: the connection may have died idle, but the server may as well
// have acted on the request and then failed. A request that follows one without any answer
// byte is that repetition (a redirect follows an answer). The bytes are counted per request,
// so that the repetition of a redirected request is caught as well as the first one's. One
// guard per exchange, used from that exchange's callbacks only.
class RepeatGuard {
  public:
    // Before each request of the exchange goes out. `mayRepeat`: this request may go twice (a
    // GET or HEAD). False when it is a repetition that must not go out.
    bool MaySend(bool mayRepeat);
    // Header bytes of the answer to the latest request.
    void Answered(std::size_t bytes) { answerBytes_ += bytes; }

  private:
    int requests_ = 0;
    std::size_t answerBytes_ = 0;
};

}  // namespace railgrab
