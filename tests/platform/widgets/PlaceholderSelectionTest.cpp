#include "platform/widgets/PlaceholderSelection.h"

#include "WidgetTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString kPlaceholder = QStringLiteral("<невизначено>");

// A click in the middle of `edit`: the focus first, as the system gives it, then the button.
// `drag` selects part of the text while the button is down, as dragging the mouse over it does.
void click(QLineEdit* edit, bool drag = false) {
    edit->setFocus(Qt::MouseFocusReason);
    const QPointF at = QRectF(edit->rect()).center();
    QMouseEvent down(QEvent::MouseButtonPress, at, edit->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(edit, &down);
    if (drag)
        edit->setSelection(1, 3);
    QMouseEvent up(QEvent::MouseButtonRelease, at, edit->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(edit, &up);
}

// What a field shows selected after it got the focus in one way or another: the placeholder whole,
// whatever the way; anything else as the field itself has it.
TEST(PlaceholderSelectionTest, APlaceholderIsSelectedWholeWhenItsFieldGetsTheFocus) {
    enum How { Program, Click, Drag, Tab };
    const struct {
        const char* what;
        QString text;
        How how;
        bool readOnly;
        QString selected;
    } cases[] = {
        {"set by the program", kPlaceholder, Program, false, kPlaceholder},
        {"a click", kPlaceholder, Click, false, kPlaceholder},
        {"blanks around it", "  " + kPlaceholder + " ", Click, false, "  " + kPlaceholder + " "},
        {"Tab", kPlaceholder, Tab, false, kPlaceholder},
        {"a drag over a part of it", kPlaceholder, Drag, false, kPlaceholder.mid(1, 3)},
        {"another text", "Ліцей", Program, false, ""},
        {"another text clicked", "Ліцей", Click, false, ""},
        {"a read-only field", kPlaceholder, Program, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* before = new QLineEdit(&window);
        auto* edit = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(edit);
        PlaceholderSelection::install(&window, kPlaceholder);
        ASSERT_TRUE(activate(&window));
        before->setFocus();
        edit->setText(c.text);
        edit->setReadOnly(c.readOnly);
        switch (c.how) {
        case Program: edit->setFocus(Qt::OtherFocusReason); break;
        case Click: click(edit); break;
        case Drag: click(edit, true); break;
        case Tab: pressTab(before); break;
        }
        ASSERT_EQ(QApplication::focusWidget(), edit);
        EXPECT_EQ(edit->selectedText(), c.selected);
    }
}

// An editable list holds the placeholder in its line; a window without the rule is left alone.
TEST(PlaceholderSelectionTest, ListsOfTheWindowAndNoOtherWindow) {
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* box = new QComboBox(&window);
    box->setEditable(true);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(box);
    PlaceholderSelection::install(&window, kPlaceholder);
    ASSERT_TRUE(activate(&window));
    before->setFocus();
    box->setEditText(kPlaceholder);
    click(box->lineEdit());
    EXPECT_EQ(box->lineEdit()->selectedText(), kPlaceholder);
    type(box, QStringLiteral("2"));
    EXPECT_EQ(box->currentText(), "2");

    QWidget other;
    auto* edit = new QLineEdit(kPlaceholder, &other);
    (new QVBoxLayout(&other))->addWidget(edit);
    ASSERT_TRUE(activate(&other));
    edit->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(edit->selectedText(), "");
}

}  // namespace
