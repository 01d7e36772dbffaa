#include "ui/startup_cover.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QTimer>
#include <algorithm>

#include "service/service_client.h"
#include "ui/message_box.h"
#include "ui/run_then_on_page.h"
#include "ui/widget_placing.h"

// The picture is compiled into the rail_ui static library, and a program's link drops the
// object that registers it unless something calls it; Qt's macro cannot be used inside a
// namespace.
static bool RegisterCoverPicture() {
    Q_INIT_RESOURCE(resources);
    return true;
}

namespace railgrab {
namespace {

const char* const kCoverColour = "#f4f1ea";
constexpr int kTitleWidth = 1112;

const char* const kReleaseNotes =
    "12-29更新：\n1.修复最新查票接口\n2.测试添加CDN自动更换IP查票\n"
    "目前由于Tiellen官网反刷票机制比较严格，有可能出现购票失败的情况，\n"
    "如果代理IP数量设置过多，网络负荷会比较大，严重的可能会出现封号\n"
    "情况，请慎重使用！\n---------------------------\n下一步更新：\n"
    "1.添加自动更新\n2.添加购票成功通知";

}  // namespace

StartupCover::StartupCover(ServiceClient& client, int tickMs, QWidget* window)
    : QWidget(window), client_(client), tickMs_(tickMs), startSize_(window->size()) {
    setObjectName(QStringLiteral("StartupCover"));
    // The window's own size and corner, so that the parts keep the window's coordinates.
    setGeometry(0, 0, window->width(), window->height());
    // The parts cover the window; what lies between them stays the window's.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_ = NamedTimer(this, "时钟3");

    title_ = PlaceLabel(this, "标签3", 0, 0, kTitleWidth, 64, "Tiellen抢票程序", false);
    QFont titleFont = font();
    titleFont.setPixelSize(28);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    title_->setAlignment(Qt::AlignCenter);
    // The left column is as much wider than the portrait as the window's account panel.
    QLabel* notes = PlaceLabel(this, "标签2", -1, 64, 745, 328, kReleaseNotes, false);
    notes->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    notes->setMargin(16);
    status_ = PlaceLabel(this, "标签5", 0, 392, 736, 80, "软件启动中。。。", false);
    QFont statusFont = font();
    statusFont.setPixelSize(20);
    status_->setFont(statusFont);
    status_->setAlignment(Qt::AlignCenter);
    QLabel* notice =
        PlaceLabel(this, "标签4", -8, 472, 744, 48,
                   "本软件仅为作者个人练习作品，严禁用于商业用途，作者不承担任何法律责任！", false);
    notice->setAlignment(Qt::AlignCenter);
    static const bool registered = RegisterCoverPicture();
    Q_UNUSED(registered);
    auto* portrait = Place<QLabel>(this, "图片框3", 736, 64, 368, 448);
    portrait->setScaledContents(true);
    portrait->setPixmap(QPixmap(QStringLiteral(":/startup_portrait.png")));
    for (QLabel* part : {title_, notes, status_, notice}) {
        part->setStyleSheet(QStringLiteral("background: %1; color: #303030;").arg(kCoverColour));
    }
    connect(timer_, &QTimer::timeout, this, &StartupCover::OnTick);
    window->installEventFilter(this);
}

bool StartupCover::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        const QSize size = parentWidget()->size();
        resize(size);
        // The title stays centred over the window, however wide it has grown.
        title_->resize(std::max(kTitleWidth, size.width()), title_->height());
    }
    return QWidget::eventFilter(watched, event);
}

void StartupCover::paintEvent(QPaintEvent*) {
    // The parts are laid out for the starting size; the strips a larger window adds around
    // them would otherwise show the window's controls through the cover.
    QPainter painter(this);
    const QRegion grown = QRegion(rect()).subtracted(QRect(QPoint(0, 0), startSize_));
    for (const QRect& strip : grown) painter.fillRect(strip, QColor(kCoverColour));
}

void StartupCover::Start() {
    ServiceClient* client = &client_;
    // The result is not needed: the steps look at the pool itself.
    RunThenOnPage(
        this, [client] { return client->FetchProxyList(); }, [](const StepResult&) {});
    timer_->start(tickMs_);
}

void StartupCover::OnTick() {
    ++ticks_;
    if (ticks_ == 2) status_->setText(QStringLiteral("加载IP代理数据。。。"));
    if (ticks_ == 3) status_->setText(QStringLiteral("数据加载完毕，启动中。。。"));
    if (ticks_ > 4 && client_.Proxies.Size() > 1) {
        hide();
        timer_->stop();
        emit finished();
    } else if (ticks_ > 10) {
        timer_->stop();
        ShowMessage(this, "代理IP参数获取失败，重启软件！");
        emit failed();
    }
}

}  // namespace railgrab
