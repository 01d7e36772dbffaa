#include "ui/station_search.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "service/service_client.h"
#include "transport/pattern_matcher.h"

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

StationSearch::StationSearch(ServiceClient& client, QLineEdit* edit, QComboBox* list)
    : QObject(edit), client_(client), edit_(edit), list_(list) {
    connect(edit_, &QLineEdit::textChanged, this, &StationSearch::OnTextChanged);
    connect(list_, &QComboBox::activated, this, &StationSearch::OnPicked);
    // An input method sends its text to the focused widget, which is the open list while the
    // user types; the list takes it only when it says it accepts input-method text.
    list_->view()->setAttribute(Qt::WA_InputMethodEnabled);
    list_->view()->installEventFilter(this);
}

void StationSearch::OnTextChanged() {
    const std::string typed = edit_->text().toStdString();
    if (typed.empty()) return;
    const std::string text = LowerAsciiLetters(typed);
    // A picked station text keeps the list it came from.
    if (text.find('|') == std::string::npos) list_->clear();
    std::vector<std::string> matches;
    client_.SearchStations(text, !ContainsChinese(text), matches);
    for (const std::string& match : matches) {
        if (!match.empty()) list_->addItem(QString::fromStdString(match));
    }
    list_->showPopup();
}

void StationSearch::OnPicked(int index) {
    edit_->setText(list_->itemText(index));
    list_->hidePopup();
    edit_->setFocus();
}

bool StationSearch::eventFilter(QObject* watched, QEvent* event) {
    // The program opens the list while the user is still typing; typed characters and the
    // text an input method commits go on to the edit box instead of the open list, and the
    // input method asks the edit box where its cursor is.
    if (watched != list_->view()) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::InputMethod || event->type() == QEvent::InputMethodQuery) {
        QCoreApplication::sendEvent(edit_, event);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool typing = !key->text().isEmpty() && key->text().at(0).isPrint();
        const bool editing = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                             key->key() == Qt::Key_Left || key->key() == Qt::Key_Right;
        if (typing || editing) {
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(edit_, &copy);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace railgrab
