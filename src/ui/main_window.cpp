#include "ui/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include "grab/grab_engine.h"
#include "service/service_client.h"
#include "ui/window_grab_host.h"

namespace railgrab {

MainWindow::MainWindow(ServiceClient& client, GrabEngine& engine, WindowGrabHost& host,
                       UiTimings timings)
    : client_(client), engine_(engine), host_(host), timings_(timings) {
    BuildLayout();
    ConnectHandlers();
    host_.Attach(this,
                 {[this](const std::string& line) { AppendLog(line); },
                  [this](std::int64_t count) {
                      // Show the counter as it stands now, so the label never
                      // goes backwards when updates arrive out of order.
                      const auto now = std::max(count, engine_.AttemptCount());
                      attemptLabel_->setText(QStringLiteral("尝试次数：") + QString::number(now));
                  },
                  [this] { startButton_->setEnabled(true); }});
    PublishGrabControls();
    OnWindowCreated();
}

MainWindow::~MainWindow() {
    // Grab workers may still be inside requests: cut them off from the window first.
    host_.Detach();
}

std::vector<PassengerRecord> MainWindow::Passengers() const {
    const std::lock_guard lock(passengersMutex_);
    return passengers_;
}

void MainWindow::ConnectHandlers() {
    connect(titleClock_, &QTimer::timeout, this, &MainWindow::OnTitleClockTick);
    connect(startupTimer_, &QTimer::timeout, this, &MainWindow::OnStartupTick);

    connect(loginButton_, &QPushButton::clicked, this, &MainWindow::OnLoginClicked);
    connect(refreshButton_, &QPushButton::clicked, this, &MainWindow::OnRefreshClicked);
    connect(confirmButton_, &QPushButton::clicked, this, &MainWindow::OnConfirmClicked);

    connect(fromEdit_, &QLineEdit::textChanged, this,
            [this] { OnStationTextChanged(fromEdit_, fromList_); });
    connect(toEdit_, &QLineEdit::textChanged, this,
            [this] { OnStationTextChanged(toEdit_, toList_); });
    connect(fromList_, &QComboBox::activated, this,
            [this](int index) { OnStationPicked(fromEdit_, fromList_, index); });
    connect(toList_, &QComboBox::activated, this,
            [this](int index) { OnStationPicked(toEdit_, toList_, index); });
    for (QComboBox* list : {fromList_, toList_}) list->view()->installEventFilter(this);

    connect(queryButton_, &QPushButton::clicked, this, &MainWindow::OnQueryClicked);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &MainWindow::OnGridDoubleClicked);

    connect(deleteTaskButton_, &QPushButton::clicked, this, &MainWindow::OnDeleteTaskClicked);
    connect(startButton_, &QPushButton::clicked, this, &MainWindow::OnStartClicked);
    connect(stopButton_, &QPushButton::clicked, this, &MainWindow::OnStopClicked);
    connect(proxyCheck_, &QCheckBox::clicked, this, &MainWindow::OnProxyCheckClicked);
    connect(proxyCount_, &QLineEdit::textChanged, this, &MainWindow::PublishGrabControls);
    connect(proxyCheck_, &QCheckBox::toggled, this, &MainWindow::PublishGrabControls);

    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::OnTabChanged);
    connect(countdownTimer_, &QTimer::timeout, this, &MainWindow::OnCountdownTick);
    connect(cancelButton_, &QPushButton::clicked, this, &MainWindow::OnCancelOrderClicked);
    connect(payButton_, &QPushButton::clicked, this, &MainWindow::OnPayClicked);
    connect(orderQueryButton_, &QPushButton::clicked, this, &MainWindow::OnOrderQueryClicked);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        for (std::size_t i = 0; i < tiles_.size(); ++i) {
            if (watched == tiles_[i] && press->button() == Qt::LeftButton) {
                OnTilePressed(static_cast<int>(i));
                return true;
            }
        }
    }
    if (event->type() == QEvent::KeyPress) {
        // The program opens a station list while the user is still typing; typed
        // characters go on to the edit box instead of the open list.
        for (auto [list, edit] : {std::pair{fromList_, fromEdit_}, std::pair{toList_, toEdit_}}) {
            if (watched != list->view()) continue;
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool typing = !key->text().isEmpty() && key->text().at(0).isPrint();
            const bool editing = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                                 key->key() == Qt::Key_Left || key->key() == Qt::Key_Right;
            if (typing || editing) {
                QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
                QCoreApplication::sendEvent(edit, &copy);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace railgrab
