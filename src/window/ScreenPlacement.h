#pragma once

class QWidget;

namespace sorvane {

// Puts a top-level window where it can be seen whole: no larger than the available area of its
// screen (the one `near` is on, else the one under the pointer), centred over `near` when given,
// and moved back inside that area wherever it would stick out. Called before the window is
// shown; a window already inside stays where it is asked to be.
void placeInsideScreen(QWidget& window, const QWidget* near = nullptr);

} // namespace sorvane
