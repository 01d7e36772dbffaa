#include "ui/message_box.h"

#include <QMessageBox>
#include <QString>
#include <utility>

namespace railgrab {
namespace {

std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

}  // namespace

void ShowMessage(QWidget* parent, const std::string& text) {
    if (const auto& sink = Sink()) {
        sink(text);
        return;
    }
    QMessageBox::information(parent, QStringLiteral("提示"), QString::fromStdString(text));
}

void SetMessageSinkForTesting(std::function<void(const std::string&)> sink) {
    Sink() = std::move(sink);
}

}  // namespace railgrab
