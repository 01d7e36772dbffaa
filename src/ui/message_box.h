#pragma once

#include <functional>
#include <string>

class QWidget;

namespace railgrab {

// Every message box of the program goes through here, so that tests can take the text
// instead of facing a modal box that would block them.
void ShowMessage(QWidget* parent, const std::string& text);

// Asks a yes-or-no question; true when the user answers yes.
bool AskToConfirm(QWidget* parent, const std::string& question);

// Replaces the modal box with `sink` (tests); an empty function restores the box.
void SetMessageSinkForTesting(std::function<void(const std::string&)> sink);
// Replaces the question box with `answer` (tests); an empty function restores the box.
void SetQuestionAnswerForTesting(std::function<bool(const std::string&)> answer);

}  // namespace railgrab
