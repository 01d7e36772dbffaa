#include "ui/run_then_on_page.h"

namespace railgrab {

CallPool& WindowCallPool() {
    // Never waited for: its destructor returns at once, and the program ends with quick_exit
    // before it would run.
    static CallPool pool(32);
    return pool;
}

}  // namespace railgrab
