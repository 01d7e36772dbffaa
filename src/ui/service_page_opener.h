#pragma once

#include <functional>
#include <string>

class QUrl;
class QWidget;

namespace railgrab {

// Opens a page of the service in the default browser. Only an http or https address under
// `serviceBase` (the configured service) is ever opened; anything else, or a system without a
// browser, tells the user instead. Returns true when the page was handed to the browser.
bool OpenServicePage(QWidget* parent, const std::string& serviceBase, const std::string& url);

// Replaces the browser with `open` (tests); an empty function restores QDesktopServices.
void SetBrowserForTesting(std::function<bool(const QUrl&)> open);

}  // namespace railgrab
