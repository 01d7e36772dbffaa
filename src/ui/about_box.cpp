#include "ui/about_box.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "railgrab_version.h"

namespace railgrab {
namespace {

// The licence is compiled in from the LICENSE file at the top of the sources, so the box
// shows the very text the package ships.
QString LicenceText() {
    QFile file(QStringLiteral(":/LICENSE"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("关于 railgrab"));
    resize(520, 420);

    auto* heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("关于说明"));
    heading->setTextFormat(Qt::PlainText);
    heading->setText(
        QStringLiteral("railgrab %1\nTiellen 火车票购票程序\n版权所有 © railgrab developers，"
                       "按 MIT 许可证发布：")
            .arg(QString::fromUtf8(kVersion)));
    auto* licence = new QPlainTextEdit(LicenceText(), this);
    licence->setObjectName(QStringLiteral("许可证"));
    licence->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(licence);
    layout->addWidget(buttons);
}

}  // namespace railgrab
