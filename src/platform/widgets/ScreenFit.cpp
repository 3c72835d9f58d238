#include "platform/widgets/ScreenFit.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace screenfit {

namespace {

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

class Keeper : public QObject {
public:
    explicit Keeper(QWidget* window) : QObject(window) {
        setObjectName(QStringLiteral("ScreenFitKeeper"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto* window = static_cast<QWidget*>(watched);
            const QSize most = maxClientSize(window);
            const QSize size = window->size().boundedTo(most);
            if (size != window->size())
                window->resize(size);
        }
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

}  // namespace

QSize maxClientSize(const QWidget* window) {
    QSize most(kWidth - 16, kHeight - kTitleBar);  // 16: the side borders
    if (const QScreen* screen = window ? window->screen() : nullptr) {
        const QRect available = screen->availableGeometry();
        most = most.boundedTo(QSize(available.width() - 16, available.height() - kTitleBar));
    }
    return most;
}

void keepWithinScreen(QWidget* window) {
    if (window && !window->findChild<Keeper*>(QStringLiteral("ScreenFitKeeper"), Qt::FindDirectChildrenOnly))
        new Keeper(window);
}

QScrollArea* scrollFields(QBoxLayout* root, int keep) {
    QWidget* owner = root->parentWidget();
    auto* fields = new QWidget;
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
    // The fields joined the window again after what stayed below them; the buttons and the
    // status line go back behind them in the focus chain.
    QList<QWidget*> kept;
    for (int i = 1; i < root->count(); ++i) {
        QLayoutItem* item = root->itemAt(i);
        if (QWidget* w = item->widget())
            kept << w;
        else if (QLayout* l = item->layout())
            widgetsOf(l, kept);
    }
    QWidget* last = fields;
    for (QWidget* next = last->nextInFocusChain(); next != fields && fields->isAncestorOf(next);
         next = next->nextInFocusChain())
        last = next;
    for (QWidget* w : kept) {
        QWidget::setTabOrder(last, w);
        last = w;
    }
    if (owner)
        keepWithinScreen(owner->window());
    return area;
}

}  // namespace screenfit
