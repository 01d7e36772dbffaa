// Station search boxes: an edit box over a combo box whose list the program fills and opens
// as the user types, and closes after a pick.
#include <QComboBox>
#include <QLineEdit>

#include "service/service_client.h"
#include "transport/pattern_matcher.h"
#include "ui/main_window.h"

namespace railgrab {
namespace {

std::string LowerAsciiLetters(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool ContainsChinese(const std::string& text) {
    PatternMatcher matcher;
    matcher.Execute("[\\u4e00-\\u9fa5]", text);
    return matcher.MatchCount() > 0;
}

}  // namespace

void MainWindow::OnStationTextChanged(QLineEdit* edit, QComboBox* list) {
    const std::string typed = edit->text().toStdString();
    if (typed.empty()) return;
    const std::string text = LowerAsciiLetters(typed);
    // A picked station text keeps the list it came from.
    if (text.find('|') == std::string::npos) list->clear();
    std::vector<std::string> matches;
    client_.SearchStations(text, !ContainsChinese(text), matches);
    for (const std::string& match : matches) {
        if (!match.empty()) list->addItem(QString::fromStdString(match));
    }
    list->showPopup();
}

void MainWindow::OnStationPicked(QLineEdit* edit, QComboBox* list, int index) {
    edit->setText(list->itemText(index));
    list->hidePopup();
    edit->setFocus();
}

}  // namespace railgrab
