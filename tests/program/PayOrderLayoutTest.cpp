// The four payment-order windows on a laptop's 1366x768 screen: every field shown at once, none
// scrolled away or squeezed, the typing starting on the first field, the fields before the buttons
// in the tab order, and the field the focus goes to after a save in sight.
#include "payorders/PayBaseFixture.h"

#include "platform/widgets/ScreenFit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

class PayOrderLayout : public PayTest {
protected:
    void SetUp() override {
        if (QGuiApplication::primaryScreen()->size() != QSize(1366, 768))
            GTEST_SKIP() << "not on the 1366x768 offscreen screen";
        PayTest::SetUp();
    }

    static void show(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // What the user reads and types into: edits, memos, date and number fields, value panels.
    static bool isField(const QWidget* w) {
        if (qobject_cast<const QLineEdit*>(w))
            return !qobject_cast<const QAbstractSpinBox*>(w->parentWidget());  // a spin box's own edit
        if (auto* l = qobject_cast<const QLabel*>(w))
            return l->frameShape() != QFrame::NoFrame;
        return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
               qobject_cast<const ButtonEdit*>(w) || qobject_cast<const MoneyEdit*>(w) ||
               qobject_cast<const DateEdit*>(w);
    }

    // The fields of `w` that are not shown whole at the size they ask for.
    static QStringList notShownWhole(TfrmPayBase& w) {
        QStringList out;
        for (QWidget* f : w.findChildren<QWidget*>()) {
            if (!f->isVisibleTo(&w) || !isField(f))
                continue;
            const bool whole = f->visibleRegion().boundingRect() == f->rect();
            const bool roomy = f->width() >= f->sizeHint().width() &&
                               (f->height() >= f->sizeHint().height() || qobject_cast<QPlainTextEdit*>(f));
            if (!whole || !roomy)
                out << QStringLiteral("%1 %2x%3").arg(f->objectName()).arg(f->width()).arg(f->height());
        }
        return out;
    }

    // The widgets Tab stops at, from the first.
    static QStringList tabStops(QWidget& window) {
        QStringList out;
        for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&window) && w->isEnabled() && !w->focusProxy() &&
                !w->objectName().isEmpty())
                out << w->objectName();
        return out;
    }
};

TEST_F(PayOrderLayout, EveryFieldShowsAtOnceAndTheTypingStartsOnTheFirst) {
    for (Kind kind : {Kind::Expenditure, Kind::Transfer, Kind::Cash, Kind::Other}) {
        auto w = window(kind);
        SCOPED_TRACE(w->objectName().toStdString());
        show(*w);
        const QSize most = screenfit::maxClientSize(w.get());
        EXPECT_LE(w->width(), most.width());
        EXPECT_LE(w->height(), most.height());
        auto* area = w->findChild<QScrollArea*>(QStringLiteral("fieldsArea"));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(notShownWhole(*w), QStringList());

        EXPECT_EQ(QApplication::focusWidget(), w->cxBaseNum);
        // The first Tab stop is the number, the buttons come after every field.
        const QStringList stops = tabStops(*w);
        ASSERT_FALSE(stops.isEmpty());
        EXPECT_EQ(stops.first(), "cxBaseNum");
        EXPECT_EQ(stops.mid(stops.size() - 3), (QStringList{"bSave", "bCut", "bCancel"}));
        w->hide();
    }
}

TEST_F(PayOrderLayout, AfterASaveTheFocusIsOnAFieldInSight) {
    int number = 7;
    for (Kind kind : {Kind::Expenditure, Kind::Cash}) {
        reg.NewDocNo = docs::padDocNo(number++);
        auto w = window(kind);
        SCOPED_TRACE(w->objectName().toStdString());
        show(*w);
        fillValid(*w);
        // The user typed down to the commitment, last of the order's fields, and saves from there.
        w->nDoc->setFocus();
        w->findChild<QScrollArea*>(QStringLiteral("fieldsArea"))->ensureWidgetVisible(w->nDoc);
        const qsizetype before = stored().size();
        w->acSaveExecute();
        ASSERT_EQ(stored().size(), before + 1);
        // The next order of the account is typed from where the focus went: a field, in sight.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(isField(focus)) << focus->objectName().toStdString();
        EXPECT_EQ(focus->visibleRegion().boundingRect(), focus->rect()) << focus->objectName().toStdString();
        w->hide();
    }
}

}  // namespace
