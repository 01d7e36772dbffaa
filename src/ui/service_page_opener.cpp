#include "ui/service_page_opener.h"

#include <QDesktopServices>
#include <QUrl>
#include <utility>

#include "ui/message_box.h"

namespace railgrab {
namespace {

std::function<bool(const QUrl&)>& Browser() {
    static std::function<bool(const QUrl&)> browser;
    return browser;
}

bool UnderServiceBase(const QUrl& url, const QUrl& base) {
    const bool web =
        url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https");
    return url.isValid() && base.isValid() && web && url.scheme() == base.scheme() &&
           url.host() == base.host() && url.port() == base.port() && url.userInfo().isEmpty();
}

}  // namespace

bool OpenServicePage(QWidget* parent, const std::string& serviceBase, const std::string& url) {
    const QUrl page(QString::fromStdString(url), QUrl::StrictMode);
    if (!UnderServiceBase(page, QUrl(QString::fromStdString(serviceBase), QUrl::StrictMode))) {
        ShowMessage(parent, "支付页面地址无效，未打开浏览器");
        return false;
    }
    const auto& browser = Browser();
    const bool opened = browser ? browser(page) : QDesktopServices::openUrl(page);
    if (!opened) ShowMessage(parent, "无法打开浏览器，请在浏览器中打开：" + url);
    return opened;
}

void SetBrowserForTesting(std::function<bool(const QUrl&)> open) {
    Browser() = std::move(open);
}

}  // namespace railgrab
