#pragma once
// The users work on laptops of 1366x768 with a task bar: every window, its title bar included,
// fits in 1366x740. A window whose fields need more height scrolls its fields and keeps its
// buttons and status line in sight.

#include <QSize>

class QBoxLayout;
class QScrollArea;
class QWidget;

namespace screenfit {

constexpr int kWidth = 1366;
constexpr int kHeight = 740;   // 768 less a task bar
constexpr int kTitleBar = 30;  // the window's own title bar, outside its inside

// The most the inside of `window` may take: 1366x710, less where its screen is smaller.
QSize maxClientSize(const QWidget* window);

// Moves every item of `root` but its last `keep` (the buttons, the status line) into a scroll
// area put first in `root`. The area asks for its fields' whole height, so the window opens as
// before where the screen allows; when the window is shown it is made no taller and no wider than
// maxClientSize(), and the fields scroll. Returns the area.
QScrollArea* scrollFields(QBoxLayout* root, int keep);

// Keeps `window` within maxClientSize() whenever it is shown.
void keepWithinScreen(QWidget* window);

}  // namespace screenfit
