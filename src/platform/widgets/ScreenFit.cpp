#include "platform/widgets/ScreenFit.h"

#include "platform/widgets/ToolBars.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace screenfit {

namespace {

const char* const kFitted = "screenFitFitted";  // fitted at a showing, so kept within from now on
const char* const kFitting = "screenFitFitting";

// A scroll area that asks for what its fields need, and is content with much less.
class FieldsArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        const QWidget* w = widget();
        if (!w)
            return QScrollArea::sizeHint();
        const int f = 2 * frameWidth();
        return w->sizeHint() + QSize(f + verticalScrollBar()->sizeHint().width(), f);
    }
    QSize minimumSizeHint() const override {
        const QWidget* w = widget();
        const int f = 2 * frameWidth();
        const int width = w ? w->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + f : 0;
        return QSize(width, 120);
    }
};

// The windows a user places and sizes: not menus, lists that drop down, tips or splash screens.
bool fitsAsWindow(const QWidget* w) {
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

class Fitter : public QObject {
public:
    explicit Fitter(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("ScreenFitter")); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Resize) || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!fitsAsWindow(w))
            return false;
        if (type == QEvent::Show)
            fit(w);
        else if (w->isVisible() && w->property(kFitted).toBool() && !w->property(kFitting).toBool())
            keepWithinScreen(w);  // its contents made the program resize it
        return false;
    }
};

// The widgets a layout places, in its order.
void widgetsOf(QLayout* layout, QList<QWidget*>& out) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget())
            out << w;
        else if (QLayout* l = item->layout())
            widgetsOf(l, out);
    }
}

// A widget the Tab key stops at, as the window stands.
bool takesTab(const QWidget* w, const QWidget* window) {
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window) && !w->focusProxy();
}

// Where the window's frame reaches beyond its inside. A frame the window system has not drawn yet
// is taken as the usual one.
QMargins frameOf(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect inside = window->geometry();
    if (frame != inside)
        return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                frame.bottom() - inside.bottom()};
    return {kBorder, kTitleBar, kBorder, kBorder};
}

// The part of the screen a window may take: above the task bar.
QRect workArea(const QWidget* window) {
    QRect area(0, 0, kWidth, kHeight);
    if (const QScreen* screen = window->screen()) {
        area = screen->availableGeometry();
        area.setHeight(std::min(area.height(), kHeight));
    }
    return area;
}

// Where typing and Enter do nothing the user came for: a push button (a dialog's default one), a
// button of a tool bar or beside it (a command, run by its key or a click), the row of a window's
// tabs.
bool startsNothing(const QWidget* w) {
    return qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w) || qobject_cast<const QTabBar*>(w);
}

void focusFirstField(QWidget* window) {
    if (window->focusWidget())
        return;  // the window chose where its user starts
    QWidget* first = nullptr;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
        if (takesTab(w, window)) {
            first = w;
            break;
        }
    // The toolkit would start the user on the first of the chain: on a register whose tool bar
    // comes first, one of its commands. The first field, or the grid of a window that has none, is
    // where the work begins.
    if (!first || !startsNothing(first))
        return;
    for (QWidget* w = first->nextInFocusChain(); w != window; w = w->nextInFocusChain())
        if (takesTab(w, window) && !startsNothing(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
}

}  // namespace

QSize maxClientSize(const QWidget* window) {
    const QSize frame(2 * kBorder, kTitleBar + kBorder);
    QSize most = QSize(kWidth, kHeight) - frame;
    if (const QScreen* screen = window ? window->screen() : nullptr)
        most = most.boundedTo(screen->availableGeometry().size() - frame);
    return most;
}

void install() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && !app->findChild<Fitter*>(QStringLiteral("ScreenFitter"), Qt::FindDirectChildrenOnly))
        app->installEventFilter(new Fitter(app));
}

void fit(QWidget* window) {
    if (!window || !window->isWindow() || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const bool first = !window->property(kFitted).toBool();
    window->setProperty(kFitting, true);
    const QSize most = maxClientSize(window);
    QSize size = window->size();
    // The toolkit sized a window that asked for no size of its own to at most two thirds of the
    // screen; it gets what its contents ask for.
    if (first && !window->testAttribute(Qt::WA_Resized) && window->sizeHint().isValid())
        size = window->sizeHint().expandedTo(window->minimumSizeHint());
    size = size.boundedTo(most).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);

    // A bar sharing its row with fields takes the width the window gains.
    int missing = 0;
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        if (bar->window() == window && bar->isVisibleTo(window))
            missing = std::max(missing, ToolBars::wantedWidth(bar) - bar->width());
    if (missing > 0) {
        const int width = std::min({window->width() + missing, most.width(), window->maximumWidth()});
        if (width > window->width())
            window->resize(width, window->height());
    }
    // A dialog not placed by the program is placed by the toolkit after this, within the screen.
    if (window->testAttribute(Qt::WA_Moved))
        keepWithinScreen(window);
    if (first)
        focusFirstField(window);
    window->setProperty(kFitting, false);
    window->setProperty(kFitted, true);
}

void keepWithinScreen(QWidget* window) {
    if (!window || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QSize most = maxClientSize(window);
    if (window->width() > most.width() || window->height() > most.height())
        window->resize(window->size().boundedTo(most));
    const QRect area = workArea(window);
    const QMargins frame = frameOf(window);
    const QRect inside = window->geometry();
    int x = inside.x();
    int y = inside.y();
    x = std::min(x, area.right() + 1 - frame.right() - inside.width());
    y = std::min(y, area.bottom() + 1 - frame.bottom() - inside.height());
    x = std::max(x, area.left() + frame.left());
    y = std::max(y, area.top() + frame.top());
    if (x != inside.x() || y != inside.y())
        window->move(window->pos() + QPoint(x - inside.x(), y - inside.y()));
}

QScrollArea* scrollFields(QBoxLayout* root, int keep) {
    QWidget* owner = root->parentWidget();
    // Made inside the window, so that the fields keep their places in its focus chain when they
    // move into it (a widget that changes windows goes to the end of the new window's chain).
    auto* fields = new QWidget(owner);
    fields->setObjectName(QStringLiteral("scrolledFields"));
    auto* inner = new QVBoxLayout(fields);
    inner->setContentsMargins(0, 0, 0, 0);
    const int moving = root->count() - keep;
    for (int i = 0; i < moving; ++i) {
        QLayoutItem* item = root->takeAt(0);
        if (QWidget* w = item->widget()) {
            inner->addWidget(w);
            delete item;
        } else if (QLayout* l = item->layout()) {
            l->setParent(nullptr);
            inner->addLayout(l);
        } else {
            inner->addItem(item);
        }
    }
    auto* area = new FieldsArea(owner);
    area->setObjectName(QStringLiteral("fieldsArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(fields);
    area->setFocusPolicy(Qt::NoFocus);
    root->insertWidget(0, area, 1);
    // The buttons and the status line follow the last field in the focus chain.
    QList<QWidget*> kept;
    for (int i = 1; i < root->count(); ++i) {
        QLayoutItem* item = root->itemAt(i);
        if (QWidget* w = item->widget())
            kept << w;
        else if (QLayout* l = item->layout())
            widgetsOf(l, kept);
    }
    QWidget* window = owner ? owner->window() : fields;
    QWidget* last = nullptr;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
        if (fields->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus)
            last = w;
    for (QWidget* w : kept) {
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        if (last)
            QWidget::setTabOrder(last, w);
        last = w;
    }
    return area;
}

}  // namespace screenfit
