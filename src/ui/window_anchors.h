#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace railgrab {

// The controls that follow the main window's right and bottom edges when it is resized: each
// keeps its place from the window definition and grows (or moves) by as much as the window has
// grown beyond its starting size, so the starting geometry stays exactly the defined one.
class WindowAnchors {
  public:
    // Finds the anchored controls below `window` by name and takes their present geometry as
    // the starting one. Call once every page is built.
    void Capture(const QWidget* window);
    // The window is now `grownBy` larger than its starting size (never smaller).
    void Apply(QSize grownBy) const;

  private:
    struct Anchored {
        QPointer<QWidget> widget;
        QRect start;
        bool moveRight = false;  // keeps its width and its distance to the right edge
        bool growRight = false;
        bool growDown = false;
    };
    std::vector<Anchored> anchored_;
};

}  // namespace railgrab
