// The controls of the main window, with the names, kinds, texts, places and sizes of the
// window definition. Handlers are connected in main_window.cpp.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include "ui/main_window.h"
#include "ui/results_grid.h"
#include "ui/widget_placing.h"
#include "ui/wrapped_text_button.h"

namespace railgrab {
namespace {

const char* const kReleaseNotes =
    "12-29更新：\n1.修复最新查票接口\n2.测试添加CDN自动更换IP查票\n"
    "目前由于Tiellen官网反刷票机制比较严格，有可能出现购票失败的情况，\n"
    "如果代理IP数量设置过多，网络负荷会比较大，严重的可能会出现封号\n"
    "情况，请慎重使用！\n---------------------------\n下一步更新：\n"
    "1.添加自动更新\n2.添加购票成功通知";

const std::vector<std::pair<std::string, int>> kOrderColumns = {
    {"订单号", 60}, {"订单日期", 90},  {"车次", 50},     {"出发站", 80},   {"到达站", 80},
    {"乘客", 60},   {"车票信息", 120}, {"车票数量", 60}, {"车票金额", 60}, {"可否取消", 60}};

QLabel* Label(QWidget* parent, const char* name, int x, int y, int w, int h, const char* text,
              bool transparent = true) {
    auto* label = Place<QLabel>(parent, name, x, y, w, h);
    label->setText(QString::fromUtf8(text));
    if (!transparent) label->setAutoFillBackground(true);
    WidenToText(label);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, int x, int y, int w, int h,
                    const char* text) {
    auto* button = Place<QPushButton>(parent, name, x, y, w, h);
    button->setText(QString::fromUtf8(text));
    WidenToText(button);
    return button;
}

QGroupBox* Group(QWidget* parent, const char* name, int x, int y, int w, int h, const char* title) {
    auto* group = Place<QGroupBox>(parent, name, x, y, w, h);
    group->setTitle(QString::fromUtf8(title));
    return group;
}

QDateEdit* DatePicker(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* picker = Place<QDateEdit>(parent, name, x, y, w, h);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setDate(QDate::currentDate());
    return picker;
}

QTimer* Timer(QObject* parent, const char* name) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(QString::fromUtf8(name));
    return timer;
}

}  // namespace

void MainWindow::BuildLayout() {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Tiellen购票软件 当前版本：V2.0"));
    setGeometry(50, 50, 1083, 542);
    setFixedSize(1083, 542);

    BuildAccountPanel();
    BuildTabs();
    BuildCaptchaPanel();

    todayReference_ = Place<QDateTimeEdit>(this, "日期框2", 672, 0, 80, 16);
    todayReference_->setDateTime(QDateTime::currentDateTime());
    todayReference_->hide();

    titleClock_ = Timer(this, "时钟1");
    titleClock_->start(1000);
    startupTimer_ = Timer(this, "时钟3");

    BuildStartupCover();
}

void MainWindow::BuildAccountPanel() {
    accountGroup_ = Group(this, "分组框1", 8, 8, 248, 504, "Tiellen信息");
    Label(accountGroup_, "透明标签1", 25, 32, 64, 24, "Tiellen帐号：");
    accountEdit_ = Place<QLineEdit>(accountGroup_, "编辑框1", 102, 32, 128, 24);
    Label(accountGroup_, "透明标签2", 25, 82, 66, 24, "Tiellen密码：");
    passwordEdit_ = Place<QLineEdit>(accountGroup_, "编辑框2", 103, 82, 128, 24);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    loginButton_ = Button(accountGroup_, "超级按钮1", 80, 128, 96, 32, "登录Tiellen");
    Label(accountGroup_, "透明标签3", 7, 183, 80, 16, "常用联系人");
    contactList_ = Place<QTreeWidget>(accountGroup_, "超级列表框1", -7, 200, 255, 296);
    SetUpReportColumns(contactList_, {{"序号", 40},
                                      {"姓名", 80},
                                      {"性别", 40},
                                      {"乘客类型", 80},
                                      {"证件类型", 60},
                                      {"证件号", 150},
                                      {"手机号", 100}});
}

void MainWindow::BuildCaptchaPanel() {
    captchaPanel_ = Place<QFrame>(this, "外形框1", 288, 112, 416, 296);
    captchaPanel_->setFrameShape(QFrame::NoFrame);
    captchaPanel_->setAutoFillBackground(true);
    captchaPicture_ = Place<QLabel>(captchaPanel_, "图片框1", 1, 1, 402, 255);
    captchaPicture_->setScaledContents(true);

    // All eight tiles lie over the picture, in picture coordinates.
    struct TilePlace {
        const char* name;
        int x, y, w, h;
    };
    constexpr std::array<TilePlace, 8> kTiles = {{{"透明标签7", -1, 44, 97, 99},
                                                  {"透明标签8", 101, 52, 97, 99},
                                                  {"透明标签9", 201, 52, 97, 99},
                                                  {"透明标签10", 302, 52, 97, 99},
                                                  {"透明标签11", 0, 148, 97, 99},
                                                  {"透明标签12", 102, 145, 97, 99},
                                                  {"透明标签13", 202, 150, 97, 99},
                                                  {"透明标签14", 302, 150, 100, 89}}};
    QFont tileFont = font();
    tileFont.setPixelSize(36);
    tileFont.setBold(true);
    for (std::size_t i = 0; i < kTiles.size(); ++i) {
        const TilePlace& t = kTiles[i];
        QLabel* tile = Place<QLabel>(captchaPicture_, t.name, t.x, t.y, t.w, t.h);
        tile->setAlignment(Qt::AlignCenter);
        tile->setFont(tileFont);
        tile->setStyleSheet(QStringLiteral("color: #e00000; background: transparent;"));
        tile->setCursor(Qt::PointingHandCursor);
        tile->installEventFilter(this);
        tiles_[i] = tile;
    }
    refreshButton_ = Button(captchaPanel_, "超级按钮2", 92, 256, 80, 32, "刷新验证码");
    confirmButton_ = Button(captchaPanel_, "超级按钮3", 208, 256, 80, 32, "确认登录");
    captchaPanel_->hide();
}

void MainWindow::BuildTabs() {
    tabs_ = Place<QTabWidget>(this, "高级选择夹1", 256, 16, 824, 496);
    BuildQueryPage(AddCanvasPage(tabs_, "火车票查询 ", "Tiellen火车票查询页面"));
    BuildGrabPage(AddCanvasPage(tabs_, " 车票预定 ", "这里进行车票购买操作"));
    BuildUnfinishedOrderPage(AddCanvasPage(tabs_, "未完成订单", "这里显示未完成订单以及订单支付"));
    BuildFinishedOrderPage(AddCanvasPage(tabs_, "已完成订单", "这里查询已完成订单"));
}

void MainWindow::BuildQueryPage(QWidget* canvas) {
    Label(canvas, "透明标签4", 21, 47, 57, 24, "出发时间：");
    travelDate_ = DatePicker(canvas, "日期框1", 85, 48, 112, 24);
    Label(canvas, "透明标签5", 218, 48, 48, 24, "出发站：");
    // The combo boxes lie behind the edit boxes, so only their arrow buttons show.
    fromList_ = Place<QComboBox>(canvas, "组合框1", 268, 48, 101, 25);
    fromEdit_ = Place<QLineEdit>(canvas, "编辑框3", 267, 46, 84, 24);
    Label(canvas, "透明标签6", 394, 48, 48, 24, "到达站：");
    toList_ = Place<QComboBox>(canvas, "组合框2", 449, 48, 101, 20);
    toEdit_ = Place<QLineEdit>(canvas, "编辑框4", 444, 46, 88, 24);
    for (QComboBox* list : {fromList_, toList_}) list->setMaxVisibleItems(12);
    adultRadio_ = Place<QRadioButton>(canvas, "单选框1", 568, 32, 56, 24);
    adultRadio_->setText(QStringLiteral("成人票"));
    adultRadio_->setChecked(true);
    WidenToText(adultRadio_);
    auto* student = Place<QRadioButton>(canvas, "单选框2", 568, 64, 56, 24);
    student->setText(QStringLiteral("学生票"));
    WidenToText(student);
    queryButton_ = Button(canvas, "超级按钮4", 646, 38, 58, 45, "车票\n查询");
    resultGroup_ = Group(canvas, "分组框2", 2, 88, 814, 408, "列车查询结果");
    grid_ = Place<QTableWidget>(resultGroup_, "高级表格1", 1, 18, 813, 383);
    SetUpGridHeader(grid_);
}

void MainWindow::BuildGrabPage(QWidget* canvas) {
    auto* tasks = Group(canvas, "分组框3", 22, 32, 720, 240, "当前抢票列表");
    grabList_ = Place<QTreeWidget>(tasks, "超级列表框2", 0, 16, 720, 224);
    SetUpReportColumns(grabList_, {{"车次", 60},
                                   {"出发站", 65},
                                   {"到达站", 65},
                                   {"出发日期", 80},
                                   {"乘车人", 80},
                                   {"乘客类型", 70},
                                   {"证件号码", 80},
                                   {"座位类型", 90},
                                   {"状态", 50}});
    deleteTaskButton_ = Place<WrappedTextButton>(canvas, "超级按钮10", 760, 120, 40, 56);
    deleteTaskButton_->setText(QString::fromUtf8("删除列表"));
    auto* logGroup = Group(canvas, "分组框4", 22, 273, 352, 223, "抢票信息记录");
    log_ = Place<QPlainTextEdit>(canvas, "编辑框5", 24, 287, 214, 208);
    log_->setReadOnly(true);
    startButton_ = Button(canvas, "超级按钮5", 240, 300, 89, 32, "开始抢票");
    stopButton_ = Button(canvas, "超级按钮6", 240, 347, 89, 32, "停止抢票");
    proxyCheck_ = Place<QCheckBox>(logGroup, "选择框1", 234, 135, 104, 32);
    proxyCheck_->setText(QStringLiteral("开启代理抢票"));
    WidenToText(proxyCheck_);
    proxyCount_ = Place<QLineEdit>(logGroup, "编辑框6", 218, 115, 40, 24);
    proxyCount_->setText(QStringLiteral("20"));
    Label(logGroup, "透明标签24", 262, 115, 48, 24, "IP数量");
    attemptLabel_ = Label(logGroup, "透明标签20", 223, 165, 119, 23, "尝试次数：");
    Label(logGroup, "透明标签21", 223, 191, 48, 24, "已刷票：");
    Label(logGroup, "透明标签22", 273, 191, 57, 24, "0");
    Label(logGroup, "透明标签23", 335, 186, 24, 32, "秒");
    // The refresh counter's timer is part of the window but never started: the pool is
    // downloaded once at start-up.
    Timer(logGroup, "时钟4");
    auto* reserved = Group(canvas, "分组框5", 398, 274, 344, 222, "预留空间");
    auto* picture = Place<QLabel>(reserved, "图片框2", 0, 14, 344, 208);
    picture->setScaledContents(true);
}

void MainWindow::BuildUnfinishedOrderPage(QWidget* canvas) {
    unfinishedGroup_ = Group(canvas, "分组框6", 0, 32, 728, 144, "当前未完成订单列表");
    unfinishedList_ = Place<QTreeWidget>(unfinishedGroup_, "超级列表框3", 0, 16, 728, 128);
    SetUpReportColumns(unfinishedList_, kOrderColumns);
    Label(canvas, "透明标签17", 15, 183, 135, 32, "订单支付剩余时间：");
    countdown_ = Label(canvas, "标签1", 151, 180, 93, 40, "0分0秒", false);
    countdownTimer_ = Timer(this, "时钟2");
    cancelButton_ = Button(canvas, "超级按钮7", 359, 183, 89, 32, "取消订单");
    payButton_ = Button(canvas, "超级按钮8", 506, 183, 89, 32, "支付订单");
    paymentGroup_ = Group(canvas, "分组框7", 5, 232, 712, 256, "订单支付");
    Label(paymentGroup_, "透明标签15", 8, 28, 144, 32, "请选择支付方式");
    const std::array<std::pair<const char*, const char*>, 3> kinds = {
        {{"单选框3", "微信支付"}, {"单选框4", "支付宝支付"}, {"单选框5", "银行卡支付"}}};
    const std::array<int, 3> kindX = {43, 44, 44};
    const std::array<int, 3> kindY = {80, 120, 158};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        auto* radio =
            Place<QRadioButton>(paymentGroup_, kinds[i].first, kindX[i], kindY[i], 136, 24);
        radio->setText(QString::fromUtf8(kinds[i].second));
        radio->setAutoExclusive(true);
    }
    Label(paymentGroup_, "透明标签16", 412, 6, 109, 32, "支付二维码");
    Group(paymentGroup_, "分组框8", 428, 32, 280, 205, "");
    paymentGroup_->hide();
}

void MainWindow::BuildFinishedOrderPage(QWidget* canvas) {
    auto* group = Group(canvas, "分组框9", 0, 40, 728, 448, "当前未完成订单列表");
    Label(group, "透明标签18", 32, 32, 57, 24, "起始时间：");
    startDate_ = DatePicker(group, "日期框3", 99, 33, 112, 24);
    Label(group, "透明标签19", 256, 32, 57, 24, "结束时间：");
    endDate_ = DatePicker(group, "日期框4", 323, 33, 112, 24);
    auto* finished = Place<QTreeWidget>(group, "超级列表框4", 0, 72, 728, 368);
    SetUpReportColumns(finished, kOrderColumns);
    orderQueryButton_ = Button(canvas, "超级按钮9", 481, 67, 89, 32, "查询订单");
}

void MainWindow::BuildStartupCover() {
    // Created last, so that the cover lies over the account panel and the tab control.
    coverTitle_ = Label(this, "标签3", 0, 0, 1088, 64, "Tiellen抢票程序", false);
    QFont titleFont = font();
    titleFont.setPixelSize(28);
    titleFont.setBold(true);
    coverTitle_->setFont(titleFont);
    coverTitle_->setAlignment(Qt::AlignCenter);
    releaseNotes_ = Label(this, "标签2", -1, 64, 721, 328, kReleaseNotes, false);
    releaseNotes_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    releaseNotes_->setMargin(16);
    startupStatus_ = Label(this, "标签5", 0, 392, 712, 80, "软件启动中。。。", false);
    QFont statusFont = font();
    statusFont.setPixelSize(20);
    startupStatus_->setFont(statusFont);
    startupStatus_->setAlignment(Qt::AlignCenter);
    notice_ =
        Label(this, "标签4", -8, 472, 720, 48,
              "本软件仅为作者个人练习作品，严禁用于商业用途，作者不承担任何法律责任！", false);
    notice_->setAlignment(Qt::AlignCenter);
    portrait_ = Place<QLabel>(this, "图片框3", 712, 64, 368, 448);
    portrait_->setScaledContents(true);
    portrait_->setPixmap(QPixmap(QStringLiteral(":/startup_portrait.png")));
    for (QLabel* part : {coverTitle_, releaseNotes_, startupStatus_, notice_}) {
        part->setStyleSheet(QStringLiteral("background: #f4f1ea; color: #303030;"));
    }
}

}  // namespace railgrab
