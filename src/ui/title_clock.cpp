#include "ui/title_clock.h"

namespace railgrab {

std::string TitleClockText(const DateTimeValue& now) {
    std::string text = "Tiellen购票软件 当前版本：V3.0           ";
    text += std::to_string(now.year) + "年" + std::to_string(now.month) + "月" +
            std::to_string(now.day) + "日";
    const std::string hour = std::to_string(now.hour) + "时";
    const std::string minute = std::to_string(now.minute) + "分";
    if (now.second != 0) {
        text += hour + minute + std::to_string(now.second) + "秒";
    } else if (now.minute != 0) {
        text += hour + minute;
    } else if (now.hour != 0) {
        text += hour;
    }
    return text;
}

}  // namespace railgrab
