// Program entry: the desktop ticket program.
#include <QApplication>

#include "app/program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return railgrab::RunProgram(app, argc, argv);
}
