// Draws the captcha with Qt when the build has it and the process runs a QGuiApplication
// (text needs the platform's font database); otherwise serves the fixed picture.

#include <mutex>

#include "captcha.h"

#ifdef RAILSIM_HAVE_QT
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#endif

namespace railsim {

#ifdef RAILSIM_HAVE_QT
namespace {

QColor TileColor(const std::string& word) {
    unsigned h = 2166136261u;
    for (const char c : word) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return QColor::fromHsv(static_cast<int>(h % 360), 70, 235);
}

std::string DrawWithQt(const CaptchaChallenge& challenge) {
    QImage image(293, 190, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(0, 0, 293, 30, QColor(0xe8, 0xee, 0xf6));
        QFont font("Noto Sans CJK SC");
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(
            QRect(6, 0, 287, 30), Qt::AlignVCenter | Qt::AlignLeft,
            QString::fromUtf8("请点击下图中所有的") + QString::fromUtf8(challenge.word.c_str()));
        font.setPixelSize(15);
        painter.setFont(font);
        for (int i = 0; i < 8; ++i) {
            const QRect tile(5 + (i % 4) * 72, 30 + 5 + (i / 4) * 72, 67, 67);
            const QColor color = TileColor(challenge.tileWords[i]);
            painter.fillRect(tile, color);
            painter.setBrush(color.darker(130));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(tile.center(), 18, 12);
            painter.setPen(QColor(0x20, 0x20, 0x20));
            painter.drawText(tile.adjusted(0, 36, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                             QString::fromUtf8(challenge.tileWords[i].c_str()));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 85)) return FallbackCaptchaJpeg();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace
#endif

std::string DrawCaptcha(const CaptchaChallenge& challenge) {
#ifdef RAILSIM_HAVE_QT
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        // Font rendering off the GUI thread is allowed on a QImage, but the font engine
        // caches are not meant for many threads drawing at once.
        static std::mutex drawing;
        const std::lock_guard lock(drawing);
        return DrawWithQt(challenge);
    }
#else
    (void)challenge;
#endif
    return FallbackCaptchaJpeg();
}

}  // namespace railsim
