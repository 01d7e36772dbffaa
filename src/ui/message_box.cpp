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

std::function<bool(const std::string&)>& Answer() {
    static std::function<bool(const std::string&)> answer;
    return answer;
}

}  // namespace

void ShowMessage(QWidget* parent, const std::string& text) {
    if (const auto& sink = Sink()) {
        sink(text);
        return;
    }
    // Service texts may carry markup ("<a href=...>"): shown as the characters they are.
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QString::fromStdString(text),
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool AskToConfirm(QWidget* parent, const std::string& question) {
    if (const auto& answer = Answer()) return answer(question);
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QString::fromStdString(question),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

void SetMessageSinkForTesting(std::function<void(const std::string&)> sink) {
    Sink() = std::move(sink);
}

void SetQuestionAnswerForTesting(std::function<bool(const std::string&)> answer) {
    Answer() = std::move(answer);
}

}  // namespace railgrab
