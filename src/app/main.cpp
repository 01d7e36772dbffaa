// Program entry: the desktop ticket program.
#include <QApplication>

#include "app/program.h"
#include "app/program_options.h"

int main(int argc, char** argv) {
    // --help, --version and a wrong command line are answered before any window system is
    // needed, so they work on a machine without a display.
    railgrab::ProgramOptions options;
    const railgrab::CommandLineOutcome outcome =
        railgrab::ParseProgramOptions(railgrab::ArgumentList(argc, argv), options);
    if (!outcome.run) {
        railgrab::PrintOutcome(outcome);
        return outcome.exitCode;
    }
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.railgrab.Railgrab"));
    return railgrab::RunProgram(app, options);
}
