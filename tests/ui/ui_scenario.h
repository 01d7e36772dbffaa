#pragma once
// The timetable, the account and the person's steps that several window tests share: a
// simulated service with one account of three passengers and three trains from 北京南 to
// 上海虹桥, a login through the captcha and a query.

#include <QDate>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "simulator.h"
#include "ui/order_setup_window.h"
#include "ui_harness.h"

namespace railgrab::testing {

inline constexpr const char* kUiUser = "uitester";
inline constexpr const char* kUiPassword = "Right-pass-1";

// G1 sold out in every class, G3 with seats in three classes, G5 with second class only.
railsim::Scenario UiScenario();

// The simulated service of a test program, its state in `stateDir`, and the message boxes
// captured from here on.
std::unique_ptr<railsim::Simulator> StartUiSimulator(const QTemporaryDir& stateDir,
                                                     railsim::Scenario scenario = UiScenario());

QDate UiTravelDate();
std::string UiTravelDateText();

// The window after its start-up cover is gone.
std::unique_ptr<ProgramUnderTest> StartedProgram(const railsim::Simulator& sim);
// Types the account, opens the captcha panel, picks the right tiles and confirms, without
// waiting for the answer.
void SubmitLoginThroughWindow(MainWindow* window, const char* password = kUiPassword);
// Logs in through the captcha panel and waits for the contact list to hold `passengers`.
void LogInThroughWindow(ProgramUnderTest& program, int passengers = 3,
                        const char* password = kUiPassword);
// Queries the travel date between two station texts and waits for the answer.
void QueryThroughWindow(MainWindow* window, const char* from, const char* to);
// Sets up a task for the train in grid row `row` (1 is G1, 3 is G5 after the query above), in
// the first class offered, for the passenger at `passenger`, and waits for the setup to close.
// The order setup window for the grid's row, opened with Enter as a user would.
OrderSetupWindow* OpenOrderSetupThroughWindow(MainWindow* window, int row);
void ConfirmOrderSetup(MainWindow* window, OrderSetupWindow* setup);
// Picks the passenger at `passenger` in 组合框1 as a person would, and the ticket type at
// `ticketType` in 组合框2.
void PickPassenger(OrderSetupWindow* setup, int passenger, int ticketType);
// Clicks 确认 on a setup that refuses it with `message`: no task, and the window stays open;
// then closes the window and waits until it is gone.
void ExpectSetupRefused(OrderSetupWindow* setup, const QSignalSpy& confirmed,
                        const std::string& message);
void AddTaskThroughWindow(MainWindow* window, int row, int passenger);
// With G1 sold out: logs in, queries, sets up a task for each of the first two passengers on
// G1 and starts the grab; returns once both tasks' workers run.
void StartTwoSoldOutTasks(const railsim::Simulator& sim, ProgramUnderTest& program);
// Logs in, queries and grabs G5 for 李秀英 until it is bought; returns once the workers have
// stopped, with the account holding the unpaid order.
void BuyThroughWindow(ProgramUnderTest& program);

}  // namespace railgrab::testing
