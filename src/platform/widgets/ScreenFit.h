#pragma once
// The users work on laptops of 1366x768 with a task bar: every window, its title bar included,
// fits in 1366x740. A window opens at the size its contents ask for up to there, not at the
// toolkit's default of two thirds of the screen, and stays within the screen when its contents
// make it wider later. A window whose fields need more height than a smaller screen has scrolls
// its fields and keeps its buttons and status line in sight.

#include <QSize>

class QBoxLayout;
class QScrollArea;
class QWidget;

namespace screenfit {

constexpr int kWidth = 1366;
constexpr int kHeight = 740;   // 768 less a task bar
constexpr int kTitleBar = 30;  // the window's own title bar, outside its inside
constexpr int kBorder = 8;     // each side border of a window

// The most the inside of `window` may take, its title bar and borders left over: 1350x702, less
// where its screen is smaller.
QSize maxClientSize(const QWidget* window);

// Applies the rules above to every window of the application from now on: a window is fitted
// (below) each time it is shown, and kept within its screen whenever the program resizes it while
// it is shown. main() installs it once; so does the tests' main, so that tests see the windows
// the users see.
void install();

// Fits `window` as it is about to be shown:
// - the first time, unless the window was given a size of its own, it takes the size its contents
//   ask for;
// - it is widened to show every command of its tool bars, in whichever of their states (a tab
//   that shows more commands than the one the window opens on);
// - it is made no larger than maxClientSize() and, once placed, kept within its screen;
// - the first time, when the toolkit would give the focus to a push button, a tool bar's command
//   or a row of tabs for want of a field the window chose, the focus goes to its first field (a
//   grid, in a window that has no field) instead.
void fit(QWidget* window);

// Moves and, where it must, shrinks a shown `window` so that it lies within its screen.
void keepWithinScreen(QWidget* window);

// Moves every item of `root` but its last `keep` (the buttons, the status line) into a scroll
// area put first in `root`. The area asks for its fields' whole height, so the window opens with
// every field shown where the screen allows; on a smaller screen the fields scroll. The fields
// come first in the focus chain, the buttons and the status line after them. Returns the area.
QScrollArea* scrollFields(QBoxLayout* root, int keep);

}  // namespace screenfit
