// The rule that keeps a request that must go once from going twice, over the sequences of
// requests one exchange can send: redirects, libcurl's own repetitions, and both.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "transport/repeat_guard.h"

namespace railgrab {
namespace {

struct Request {
    bool mayRepeat;
    std::size_t answerBytes;  // of its answer before the next request goes
};

struct Case {
    const char* name;
    std::vector<Request> requests;
    std::vector<bool> sent;
};

TEST(RepeatGuard, OnlyARequestThatMayGoTwiceIsRepeatedAfterAnAnswerlessOne) {
    const Case cases[] = {
        {"post answered", {{false, 120}}, {true}},
        {"post repeated", {{false, 0}, {false, 0}}, {true, false}},
        {"get repeated", {{true, 0}, {true, 90}}, {true, true}},
        // A redirect follows an answer; the repetition of the redirected request follows none.
        {"post redirected, then answered", {{false, 80}, {false, 120}}, {true, true}},
        {"redirected post repeated", {{false, 80}, {false, 0}, {false, 0}}, {true, true, false}},
        {"post redirected twice, the last repeated",
         {{false, 80}, {false, 80}, {false, 0}, {false, 0}},
         {true, true, true, false}},
        // A redirect that made the request a GET made it one that may go twice.
        {"post redirected to a get, repeated",
         {{false, 80}, {true, 0}, {true, 120}},
         {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RepeatGuard guard;
        std::vector<bool> sent;
        for (const Request& request : c.requests) {
            sent.push_back(guard.MaySend(request.mayRepeat));
            if (!sent.back()) break;
            guard.Answered(request.answerBytes);
        }
        EXPECT_EQ(sent, c.sent);
    }
}

}  // namespace
}  // namespace railgrab
