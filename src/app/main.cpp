// Placeholder entry until the main window lands: opens a window with the program's title.
#include <QApplication>
#include <QMainWindow>
#include <cstdio>

#include "app/program_options.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    railgrab::ProgramOptions options;
    std::string error;
    if (!railgrab::ParseProgramOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tiellen购票软件 当前版本：V2.0"));
    window.setGeometry(50, 50, 1083, 542);
    window.show();
    return app.exec();
}
