// The main window as a desktop window: it grows, its grid keeps its header in view and shows
// cut-off texts, the keys a person expects work, Qt's own texts are Chinese, it asks before
// closing on a running grab, and a station box takes text from an input method.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/program.h"
#include "railgrab_version.h"
#include "ui/about_box.h"
#include "ui/message_box.h"
#include "ui/order_setup_window.h"
#include "ui_scenario.h"

using namespace railgrab;
using namespace railgrab::testing;

namespace {

QStringList ComboItems(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

}  // namespace

class UsableWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase() { sim_.reset(); }
    void init() { TakeMessages(); }
    void cleanup() { SetQuestionAnswerForTesting({}); }

    void windowGrowsWithItsLists();
    void startupCoverCoversTheGrownWindow();
    void gridHeaderStaysAndCellsShowWholeText();
    void enterLogsInAndOpensOrderSetup();
    void runningGrabAsksBeforeDeleteKeyAndClosing();
    void inputMethodTextFillsStationList_data();
    void inputMethodTextFillsStationList();
    void qtTextsAreChinese();
    void aboutBoxShowsVersionAndLicenceBesideTheControls();

  private:
    QTemporaryDir stateDir_;
    std::unique_ptr<railsim::Simulator> sim_;
};

void UsableWindowTest::initTestCase() {
    sim_ = StartUiSimulator(stateDir_);
}

void UsableWindowTest::windowGrowsWithItsLists() {
    auto program = StartedProgram(*sim_);
    MainWindow* window = program->window.get();
    QCOMPARE(window->size(), QSize(1107, 542));
    QCOMPARE(window->minimumSize(), QSize(1107, 542));
    QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    // Each control with how much it grows in width and height when the window grows by
    // (200, 100); the delete button moves right with the grab list's edge.
    struct Growth {
        const char* name;
        int dw;
        int dh;
    };
    const std::vector<Growth> growths = {{"高级选择夹1", 200, 100}, {"高级表格1", 200, 100},
                                         {"分组框2", 200, 100},     {"超级列表框2", 200, 0},
                                         {"编辑框5", 0, 100},       {"超级列表框1", 0, 100},
                                         {"超级列表框3", 200, 0},   {"超级列表框4", 200, 100}};
    std::vector<QRect> before;
    for (const Growth& g : growths) before.push_back(Control<QWidget>(window, g.name)->geometry());
    const QRect deleteButton = Control<QWidget>(window, "超级按钮10")->geometry();
    const QRect loginButton = Control<QWidget>(window, "超级按钮1")->geometry();
    // The grab list's last column, 状态, takes the width the others leave, so a task's status
    // is cut as little as the list allows.
    Control<QTabWidget>(window, "高级选择夹1")->setCurrentIndex(1);
    auto* grabList = Control<QTreeWidget>(window, "超级列表框2");
    const auto statusColumnFills = [grabList] {
        const QHeaderView* header = grabList->header();
        return header->sectionViewportPosition(8) + header->sectionSize(8) ==
               grabList->viewport()->width();
    };
    QVERIFY(statusColumnFills());

    window->resize(1307, 642);
    QCOMPARE(window->size(), QSize(1307, 642));
    for (std::size_t i = 0; i < growths.size(); ++i) {
        const Growth& g = growths[i];
        const QRect after = Control<QWidget>(window, g.name)->geometry();
        QVERIFY2(after == before[i].adjusted(0, 0, g.dw, g.dh), g.name);
    }
    QCOMPARE(Control<QWidget>(window, "超级按钮10")->geometry(), deleteButton.translated(200, 0));
    QCOMPARE(Control<QWidget>(window, "超级按钮1")->geometry(), loginButton);
    // The pages' canvases grow with the tab control, so the grid is not cut off.
    auto* grid = Control<QTableWidget>(window, "高级表格1");
    const QRect gridOnTabs(grid->mapTo(Control<QWidget>(window, "高级选择夹1"), QPoint(0, 0)),
                           grid->size());
    QVERIFY(Control<QWidget>(window, "高级选择夹1")->rect().contains(gridOnTabs));
    QVERIFY(statusColumnFills());
    SaveShot(window, "ui-resized-window");

    window->resize(1107, 542);
    for (std::size_t i = 0; i < growths.size(); ++i) {
        QCOMPARE(Control<QWidget>(window, growths[i].name)->geometry(), before[i]);
    }
}

void UsableWindowTest::startupCoverCoversTheGrownWindow() {
    // Start-up steps of a minute each: the cover stays for the whole test.
    auto program = StartProgram(sim_->ServiceBase(), sim_->ProviderBase(), sim_->CaFile(), 60000);
    MainWindow* window = program->window.get();
    auto* cover = Control<QWidget>(window, "StartupCover");
    QVERIFY(cover->isVisible());
    QCOMPARE(cover->geometry(), window->rect());
    const QColor coverColour = Control<QWidget>(window, "标签3")->grab().toImage().pixelColor(2, 2);

    window->resize(1283, 642);
    QCOMPARE(cover->geometry(), window->rect());
    QCOMPARE(Control<QWidget>(window, "标签3")->width(), 1283);
    // The strips the window grew by, at the right and at the bottom, show the cover.
    const QImage shot = window->grab().toImage();
    for (const QPoint at : {QPoint(1270, 300), QPoint(600, 630), QPoint(1280, 640)}) {
        QCOMPARE(shot.pixelColor(at), coverColour);
    }
    window->resize(1107, 542);
    QCOMPARE(cover->geometry(), window->rect());
    QCOMPARE(Control<QWidget>(window, "标签3")->width(), 1112);
}

void UsableWindowTest::gridHeaderStaysAndCellsShowWholeText() {
    auto program = StartedProgram(*sim_);
    MainWindow* window = program->window.get();
    QueryThroughWindow(window, "北京南|VNP", "上海虹桥|AOH");
    auto* grid = Control<QTableWidget>(window, "高级表格1");
    QHeaderView* header = grid->horizontalHeader();
    QVERIFY(header->isVisible());
    QCOMPARE(header->height(), 40);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("车次"));
    QCOMPARE(grid->model()->headerData(13, Qt::Horizontal).toString(), QStringLiteral("能否购票"));
    QCOMPARE(header->sectionSize(1), grid->columnWidth(1));

    // Enough trains to scroll: the header stays where it is while the rows move under it.
    for (int r = 0; r < 30; ++r) grid->insertRow(grid->rowCount());
    const QPoint headerAt = header->mapTo(window, QPoint(0, 0));
    grid->scrollToBottom();
    QVERIFY(grid->verticalScrollBar()->value() > 0);
    QVERIFY(header->isVisible());
    QCOMPARE(header->mapTo(window, QPoint(0, 0)), headerAt);
    grid->scrollToTop();

    // Resting on a cell shows its whole text only where the cell cuts it off: the train code
    // and a station cell wide enough show none, a station cell too narrow shows both lines.
    const auto restOn = [grid](int row, int column) {
        const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
        QHelpEvent rest(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &rest);
        QCoreApplication::processEvents();
    };
    grid->setColumnWidth(1, 160);
    restOn(1, 0);
    QVERIFY(!QToolTip::isVisible());
    restOn(1, 1);
    QVERIFY(!QToolTip::isVisible());
    grid->setColumnWidth(1, 30);
    restOn(1, 1);
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kPatienceMs);
    QCOMPARE(QToolTip::text(), QStringLiteral("北京南|VNP\n07:00"));
    QToolTip::hideText();
}

void UsableWindowTest::enterLogsInAndOpensOrderSetup() {
    auto program = StartedProgram(*sim_);
    MainWindow* window = program->window.get();
    auto* account = Control<QLineEdit>(window, "编辑框1");
    auto* password = Control<QLineEdit>(window, "编辑框2");
    auto* panel = Control<QFrame>(window, "外形框1");
    account->setText(QString::fromUtf8(kUiUser));
    QTest::keyClick(account, Qt::Key_Return);
    QCOMPARE(TakeMessages(), std::vector<std::string>{"请输入帐号密码！"});
    password->setText(QString::fromUtf8(kUiPassword));
    QTest::keyClick(password, Qt::Key_Enter);  // the keypad's Enter
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible() && panel->isEnabled(), kPatienceMs);
    for (const char* tile : {"透明标签8", "透明标签12"}) {
        QTest::mousePress(Control<QLabel>(window, tile), Qt::LeftButton);
    }
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮3"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(Control<QTreeWidget>(window, "超级列表框1")->topLevelItemCount(), 3,
                              kPatienceMs);

    QueryThroughWindow(window, "北京南|VNP", "上海虹桥|AOH");
    auto* grid = Control<QTableWidget>(window, "高级表格1");
    grid->setFocus();
    grid->setCurrentCell(2, 5);
    QTest::keyClick(grid, Qt::Key_Return);
    OrderSetupWindow* setup = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((setup = window->findChild<OrderSetupWindow*>()) != nullptr,
                             kPatienceMs);
    QCOMPARE(Control<QLineEdit>(setup, "编辑框1")->text(), QStringLiteral("G3"));
    QCOMPARE(Control<QLineEdit>(setup, "编辑框2")->text(),
             QString::fromStdString(UiTravelDateText()));
    QCOMPARE(window->findChildren<OrderSetupWindow*>().size(), 1);
    QVERIFY(TakeMessages().empty());
}

void UsableWindowTest::runningGrabAsksBeforeDeleteKeyAndClosing() {
    sim_->SetSeats("G1", UiTravelDateText(), "二等座", 0);
    auto program = StartedProgram(*sim_);
    MainWindow* window = program->window.get();
    StartTwoSoldOutTasks(*sim_, *program);
    auto* tasks = Control<QTreeWidget>(window, "超级列表框2");

    std::vector<std::string> questions;
    bool answer = false;
    SetQuestionAnswerForTesting([&](const std::string& question) {
        questions.push_back(question);
        return answer;
    });
    // Delete takes the delete button's way, question included.
    tasks->setFocus();
    tasks->setCurrentItem(tasks->topLevelItem(0));
    QTest::keyClick(tasks, Qt::Key_Delete);
    QCOMPARE(questions, std::vector<std::string>{"该任务正在抢票，确定删除并停止吗？"});
    QCOMPARE(tasks->topLevelItemCount(), 2);
    answer = true;
    QTest::keyClick(tasks, Qt::Key_Delete);
    QCOMPARE(tasks->topLevelItemCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(program->engine->RunningWorkers(), 1, kPatienceMs);

    // Closing while a worker grabs asks; a no keeps the window and the grab.
    questions.clear();
    answer = false;
    QVERIFY(!window->close());
    QCOMPARE(questions, std::vector<std::string>{"正在抢票，确定停止抢票并退出吗？"});
    QVERIFY(window->isVisible());
    QCOMPARE(program->engine->RunningWorkers(), 1);
    answer = true;
    QVERIFY(window->close());
    QVERIFY(!window->isVisible());
}

void UsableWindowTest::inputMethodTextFillsStationList_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("count");
    // The first commit goes to the edit box; once the list is open, the next one goes to the
    // list, which has the focus.
    QTest::newRow("one commit") << "北京"
                                << "" << 5;
    QTest::newRow("two commits") << "北"
                                 << "京" << 5;
    QTest::newRow("letters then a name") << "sh"
                                         << "上海" << 0;
}

void UsableWindowTest::inputMethodTextFillsStationList() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, count);
    auto program = StartedProgram(*sim_);
    auto* edit = Control<QLineEdit>(program->window.get(), "编辑框3");
    auto* list = Control<QComboBox>(program->window.get(), "组合框1");
    program->window->activateWindow();
    edit->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), kPatienceMs);
    for (const QString& text : {first, second}) {
        if (text.isEmpty()) continue;
        if (text.at(0).unicode() < 0x80) {
            QTest::keyClicks(edit, text);
            continue;
        }
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr);
        QVERIFY(focused->testAttribute(Qt::WA_InputMethodEnabled));
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(focused, &commit);
    }
    QCOMPARE(edit->text(), first + second);
    QCOMPARE(list->count(), count);
    if (count > 0) QCOMPARE(ComboItems(list).first(), QStringLiteral("北京北|VAP"));
}

void UsableWindowTest::qtTextsAreChinese() {
    QVERIFY(UseChineseQtTexts(*qApp));
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("x"),
                    QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QVERIFY(!menu->actions().isEmpty());
    QVERIFY(menu->actions().first()->text().startsWith(QStringLiteral("撤消")));
}

void UsableWindowTest::aboutBoxShowsVersionAndLicenceBesideTheControls() {
    auto program = StartedProgram(*sim_);
    MainWindow* window = program->window.get();
    auto* about = Control<QToolButton>(window, "关于");
    auto* notify = Control<QToolButton>(window, "通知设置按钮");
    auto* tabs = Control<QTabWidget>(window, "高级选择夹1");
    QCOMPARE(notify->text(), QStringLiteral("通知设置"));
    // On every page both buttons lie beside the window's own controls, which carry their
    // names from the window definition (in Chinese), never over one of them nor over each
    // other; 通知设置 at the tab bar's right end, 关于 left of it.
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        for (QToolButton* corner : {about, notify}) {
            QVERIFY(corner->isVisible());
            const QRect button(corner->mapTo(window, QPoint(0, 0)), corner->size());
            for (QWidget* control : window->findChildren<QWidget*>()) {
                const QString name = control->objectName();
                const bool definitionName = std::any_of(name.begin(), name.end(),
                                                        [](QChar c) { return c.unicode() > 0x7f; });
                if (!definitionName || control == corner || control == tabs ||
                    !control->isVisibleTo(window)) {
                    continue;
                }
                const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
                QVERIFY2(!place.intersects(button), qPrintable(corner->objectName() + name));
            }
        }
        const QRect aboutPlace(about->mapTo(window, QPoint(0, 0)), about->size());
        const QRect notifyPlace(notify->mapTo(window, QPoint(0, 0)), notify->size());
        QVERIFY(aboutPlace.right() < notifyPlace.left());
        QCOMPARE(aboutPlace.top(), notifyPlace.top());
    }

    for (const bool byKey : {false, true}) {
        if (byKey) {
            // A shortcut works in the active window only.
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTest::keyClick(window, Qt::Key_F1);
        } else {
            QTest::mouseClick(about, Qt::LeftButton);
        }
        AboutBox* box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((box = window->findChild<AboutBox*>()) != nullptr, kPatienceMs);
        const QString heading = Control<QLabel>(box, "关于说明")->text();
        QVERIFY2(heading.contains(QStringLiteral("railgrab ") + QString::fromUtf8(kVersion)),
                 qPrintable(heading));
        QVERIFY(heading.contains(QStringLiteral("railgrab developers")));
        const QString licence = Control<QPlainTextEdit>(box, "许可证")->toPlainText();
        QVERIFY(licence.startsWith(QStringLiteral("MIT License")));
        QVERIFY(licence.contains(QStringLiteral("Permission is hereby granted")));
        box->close();
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<AboutBox*>() == nullptr, kPatienceMs);
    }
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    UseCjkFont(app);
    int code = 0;
    {
        UsableWindowTest test;
        code = QTest::qExec(&test, argc, argv);
    }
    // Workers may still be inside requests to the stopped service; end without waiting.
    std::fflush(nullptr);
    std::quick_exit(code);
}

#include "usable_window_test.moc"
