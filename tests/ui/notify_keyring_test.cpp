// The e-mail and push settings across a restart with a real Secret Service (gnome-keyring in
// the test's private session bus, see with_unlocked_keyring.sh): the secrets come back from
// the keyring, the rest from state.json, which never holds the password or the push URL.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/kept_state.h"
#include "notify_dialog_steps.h"
#include "simulator.h"
#include "ui/away_notifier.h"
#include "ui_scenario.h"

using namespace railgrab;
using namespace railgrab::testing;

namespace {

// What the keyring holds for railgrab under `key`, read by another program than railgrab.
QString KeyringEntry(const char* key) {
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("railgrab"),
                  QStringLiteral("user"), QString::fromUtf8(key)});
    lookup.waitForFinished(10000);
    // A missing entry or a failed start gives an empty string, so callers can poll until the
    // secret appears.
    return QString::fromUtf8(lookup.readAllStandardOutput());
}

}  // namespace

class NotifyKeyringTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void settingsSurviveARestart();

  private:
    std::unique_ptr<ProgramUnderTest> Started();

    // Declared before sim_, so the simulator is destroyed while its directory still exists.
    QTemporaryDir stateDir_;
    QTemporaryDir configDir_;
    std::unique_ptr<railsim::Simulator> sim_;
    std::string statePath_;
};

void NotifyKeyringTest::initTestCase() {
    // Without a session bus there is no keyring to reach; failing here skips the test itself.
    QVERIFY2(!qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty(),
             "run through with_unlocked_keyring.sh");
    sim_ = StartUiSimulator(stateDir_);
    statePath_ = configDir_.filePath(QStringLiteral("railgrab/state.json")).toStdString();
}

// Each call builds a new program on the same simulator and state file, so ending one and calling
// again amounts to a restart.
std::unique_ptr<ProgramUnderTest> NotifyKeyringTest::Started() {
    auto program = StartedProgram(*sim_);
    KeepWindowState(*program->window, statePath_);
    return program;
}

void NotifyKeyringTest::settingsSurviveARestart() {
    NotifySettings typed;
    // Account and recipient differ, so a swap between the two boxes would show after the restart.
    typed.mail = {true,
                  "smtp.example.test",
                  587,
                  MailSecurity::kStartTls,
                  "me@example.test",
                  "Keyring-Pass-77",
                  "phone@example.test"};
    typed.push = {true, PushKind::kServerChan, "https://push.example.test/SCTkey123456.send"};
    {
        auto program = Started();
        NotifySettingsDialog* dialog = OpenNotifySettings(program->window.get());
        // Confirms that the dialog reports the system keyring before any secret is typed.
        QVERIFY(
            Control<QLabel>(dialog, "密钥环提示")->text().contains(QStringLiteral("系统密钥环中")));
        FillNotifySettings(dialog, typed);
        SaveNotifySettings(dialog);
        // A closed dialog does not prove that the secrets are stored, so both entries are polled
        // for up to 20 s each. This must happen inside the block: leaving it destroys the program,
        // possibly with a write still under way.
        QTRY_COMPARE_WITH_TIMEOUT(KeyringEntry("smtp-password"),
                                  QString::fromStdString(typed.mail.password), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(KeyringEntry("push-url"), QString::fromStdString(typed.push.url),
                                  20000);
    }  // the program ends; what it kept for the run goes with it

    // Read between the two programs, so the content is what the first one left behind.
    QFile file(QString::fromStdString(statePath_));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    // These two checks show that the settings did reach the file; without them an empty file would
    // pass the secrecy checks below.
    QVERIFY(kept.contains("smtp.example.test"));
    QVERIFY(kept.contains("me@example.test"));
    QVERIFY(!kept.contains(typed.mail.password.c_str()));
    // Looks for the key alone, which also catches a URL stored in part or with escaped slashes.
    QVERIFY(!kept.contains("SCTkey123456"));

    auto program = Started();
    auto* away = program->window->findChild<AwayNotifier*>();
    // The push URL may arrive from the keyring after the start. It is awaited before the dialog
    // opens because the comparisons below read each box once, without retrying.
    QTRY_COMPARE_WITH_TIMEOUT(away->Settings().push.url, typed.push.url, 20000);
    NotifySettingsDialog* dialog = OpenNotifySettings(program->window.get());
    QVERIFY(Control<QCheckBox>(dialog, "邮件开关")->isChecked());
    QCOMPARE(Control<QLineEdit>(dialog, "SMTP服务器")->text(), QStringLiteral("smtp.example.test"));
    QCOMPARE(Control<QSpinBox>(dialog, "SMTP端口")->value(), 587);
    // STARTTLS and Server酱 are the texts FillNotifySettings chose for kStartTls and kServerChan,
    // so both enum values are checked through what the user sees.
    QCOMPARE(Control<QComboBox>(dialog, "SMTP加密")->currentText(), QStringLiteral("STARTTLS"));
    QCOMPARE(Control<QLineEdit>(dialog, "邮件账号")->text(), QStringLiteral("me@example.test"));
    QCOMPARE(Control<QLineEdit>(dialog, "邮件密码")->text(), QStringLiteral("Keyring-Pass-77"));
    QCOMPARE(Control<QLineEdit>(dialog, "收件人")->text(), QStringLiteral("phone@example.test"));
    QVERIFY(Control<QCheckBox>(dialog, "推送开关")->isChecked());
    QCOMPARE(Control<QComboBox>(dialog, "推送类型")->currentText(), QStringLiteral("Server酱"));
    QCOMPARE(Control<QLineEdit>(dialog, "推送地址")->text(),
             QStringLiteral("https://push.example.test/SCTkey123456.send"));
    Control<QPushButton>(dialog, "取消")->click();
}

QTEST_MAIN(NotifyKeyringTest)
#include "notify_keyring_test.moc"
