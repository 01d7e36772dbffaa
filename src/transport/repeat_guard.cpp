/*
 * A request following an unanswered one is refused unless repeatable; sending resets the byte
 * count.
 */
#include "transport/repeat_guard.h"

namespace railgrab {

bool RepeatGuard::MaySend(bool mayRepeat) {
    const bool repetition = requests_++ > 0 && answerBytes_ == 0;
    if (repetition && !mayRepeat) return false;
    answerBytes_ = 0;
    return true;
}

}  // namespace railgrab
