// Every page and dialog shows its texts whole, with texts as long as real ones: a 20-character
// password, a station of five characters, an 18-digit identity number. ctest runs this program
// twice, the second time with QT_SCALE_FACTOR=1.5.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "app/program.h"
#include "cut_texts.h"
#include "ui/about_box.h"
#include "ui/order_setup_window.h"
#include "ui_scenario.h"

using namespace railgrab;
using namespace railgrab::testing;

namespace {

constexpr const char* kLongPassword = "Spring-Festival-2027";  // 20 characters
constexpr const char* kFiveCharacterStation = "乌鲁木齐南|WMR";

// The list of cut texts, each once, with the page that showed it first: the account panel
// shows on every page.
void Collect(QStringList& all, const QString& page, const QStringList& cut) {
    const QString separator = QStringLiteral(": ");
    for (const QString& line : cut) {
        const bool seen = std::any_of(all.begin(), all.end(), [&](const QString& earlier) {
            return earlier.mid(earlier.indexOf(separator) + separator.size()) == line;
        });
        if (!seen) all << page + separator + line;
    }
}

}  // namespace

class TextFitTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase() { sim_.reset(); }
    void everyPageAndDialogShowsItsTextsWhole();

  private:
    QTemporaryDir stateDir_;
    std::unique_ptr<railsim::Simulator> sim_;
};

void TextFitTest::initTestCase() {
    // The font the program asks for must be the one drawn with, or the measures say nothing.
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Noto Sans CJK SC"));
    railsim::Scenario scenario = UiScenario();
    scenario.accounts.front().password = kLongPassword;
    for (railsim::Train& train : scenario.trains) train.from = "WMR";
    scenario.stationNames["WMR"] = "乌鲁木齐南";
    sim_ = StartUiSimulator(stateDir_, std::move(scenario));
}

void TextFitTest::everyPageAndDialogShowsItsTextsWhole() {
    auto program = StartedProgram(*sim_);
    MainWindow* window = program->window.get();
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    if (!scale.isEmpty()) QCOMPARE(window->devicePixelRatio(), scale.toDouble());
    QStringList cut;

    // The start-up cover with its last and longest status.
    auto* cover = Control<QWidget>(window, "StartupCover");
    cover->show();
    Collect(cut, QStringLiteral("StartupCover"), CutTexts(cover));
    cover->hide();

    LogInThroughWindow(*program, 3, kLongPassword);
    auto* captcha = Control<QWidget>(window, "外形框1");
    captcha->show();
    captcha->raise();
    Collect(cut, QStringLiteral("外形框1"), CutTexts(captcha));
    captcha->hide();

    QueryThroughWindow(window, kFiveCharacterStation, "上海虹桥|AOH");
    // The time pickers' texts with their longest measure.
    Control<QCheckBox>(window, "定时开抢框")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Control<QLabel>(window, "时钟偏差标签")->text().contains("测量中"),
                             30000);
    auto* tabs = Control<QTabWidget>(window, "高级选择夹1");
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        if (tabs->tabText(page) == QStringLiteral("未完成订单")) {
            // Opening the page looks the account's order up, and the title tells the answer
            // (there is no order), whichever it is.
            QTRY_VERIFY_WITH_TIMEOUT(Control<QGroupBox>(window, "分组框6")->title() !=
                                         QStringLiteral("当前未完成订单列表"),
                                     30000);
        }
        Collect(cut, tabs->tabText(page).trimmed(), CutTexts(window));
    }

    tabs->setCurrentIndex(0);
    OrderSetupWindow* setup = OpenOrderSetupThroughWindow(window, 1);
    auto* passengers = Control<QComboBox>(setup, "组合框1");
    passengers->setCurrentIndex(0);
    emit passengers->activated(0);
    QCOMPARE(Control<QLineEdit>(setup, "编辑框6")->text().size(), 18);
    Control<QComboBox>(setup, "组合框2")->setCurrentIndex(0);
    for (const char* seatClass : {"选择框2", "选择框3"}) {
        QTest::mouseClick(Control<QCheckBox>(setup, seatClass), Qt::LeftButton);
    }
    Collect(cut, QStringLiteral("OrderSetupWindow"), CutTexts(setup));
    setup->close();

    QTest::mouseClick(Control<QToolButton>(window, "关于"), Qt::LeftButton);
    AboutBox* about = nullptr;
    QTRY_VERIFY((about = window->findChild<AboutBox*>()) != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    Collect(cut, QStringLiteral("AboutBox"), CutTexts(about));
    about->close();

    // QFAIL, since QVERIFY2 cuts its message to 1024 bytes.
    if (!cut.isEmpty()) QFAIL(qPrintable(QStringLiteral("texts cut off:\n") + cut.join('\n')));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    UseCjkFont(app);
    int code = 0;
    {
        TextFitTest test;
        code = QTest::qExec(&test, argc, argv);
    }
    // Workers may still be inside requests to the stopped service; end without waiting.
    std::fflush(nullptr);
    std::quick_exit(code);
}

#include "text_fit_test.moc"
