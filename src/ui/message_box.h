#pragma once

#include <functional>
#include <string>

class QWidget;

namespace railgrab {

// Every message box of the program goes through here, so that tests can take the text
// instead of facing a modal box that would block them.
void ShowMessage(QWidget* parent, const std::string& text);

// Replaces the modal box with `sink` (tests); an empty function restores the box.
void SetMessageSinkForTesting(std::function<void(const std::string&)> sink);

}  // namespace railgrab
