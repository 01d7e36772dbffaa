#include "grab/count_text.h"
#include "grab/grab_engine.h"

namespace railgrab {

// Accepted counts are 1 to 30 inclusive; the two messages keep the wording users know,
// although "大于1" admits 1 and "小于30" admits 30.
std::string ProxyCountMessage(const std::string& countText) {
    const int count = CountFromText(countText);
    if (count <= 0) return "请输入大于1的IP数量";
    if (count > 30) return "请输入小于30的IP数量";
    return {};
}

}  // namespace railgrab
