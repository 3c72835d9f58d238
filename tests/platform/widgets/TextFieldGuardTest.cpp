// Characters no table can hold as text (controls, DEL, C1 controls, separators, what cp1251 lacks)
// never stay in a text field: every kind of field, whichever way the text comes in, sees one blank
// for each of them before anything else does. A character that shows nothing (a soft hyphen, a
// zero-width space, a direction mark) is dropped instead, so a word pasted with one stays whole.
#include "platform/widgets/TextFieldGuard.h"

#include "platform/text/Printable.h"

#include "WidgetTestSupport.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/memdata/MemTable.h"
#include "platform/interaction/ScriptedInteraction.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTextCursor>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kPasted =
    QStringLiteral("ДАТИ-1ДОГ\tТАБ\n1\x7F" "2\u2028\u200B" "3\U0001F600" "4\u0085" "5 Рома\u00ADш\u200Dка\u200E");
const QString kBlanked = QStringLiteral("ДАТИ-1ДОГ ТАБ 1 2 3 4 5 Ромашка");
const QString kEmoji = QStringLiteral("\U0001F600");

enum class How { Paste, Drop, InputMethod };

const char* nameOf(How how) {
    switch (how) {
    case How::Paste: return "paste";
    case How::Drop: return "drop";
    case How::InputMethod: return "input method";
    }
    return "";
}

// Puts `text` into `target` (a field, or the viewport of a memo) the way the user would.
void putIn(QWidget* target, How how, const QString& text) {
    switch (how) {
    case How::Paste:
        QGuiApplication::clipboard()->setText(text);
        press(target, Qt::Key_V, {}, Qt::ControlModifier);
        break;
    case How::Drop: {
        QMimeData data;
        data.setText(text);
        const QPoint at(4, 4);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        break;
    }
    case How::InputMethod: {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(target, &event);
        break;
    }
    }
}

// One field of a window: where a drop lands, and what the field then holds. Keys and the input
// method go to the field itself.
struct Field {
    const char* name;
    std::function<QWidget*(QWidget* window)> make;      // the field, placed in the window
    std::function<QWidget*(QWidget* field)> dropTarget;
    std::function<QString(QWidget* field)> text;
};

QString lineText(QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }
QWidget* itself(QWidget* w) { return w; }

TEST(TextFieldGuard, EveryKindOfFieldTakesABlankForACharacterNoTableHolds) {
    const Field fields[] = {
        {"line edit", [](QWidget* p) { return new QLineEdit(p); }, itself, lineText},
        {"button edit", [](QWidget* p) { return new ButtonEdit(p); }, itself, lineText},
        {"line edit with a validator of its own",
         [](QWidget* p) {
             auto* e = new QLineEdit(p);
             // The field's own rule still works, on the blanked text: no tab may pass it.
             e->setValidator(new QRegularExpressionValidator(QRegularExpression("[^\\t]{0,40}"), e));
             return e;
         },
         itself, lineText},
        {"editable combo box",
         [](QWidget* p) {
             auto* c = new QComboBox(p);
             c->setEditable(true);
             c->addItems({"1", "2"});
             c->setEditText(QString());
             return c;
         },
         [](QWidget* w) -> QWidget* { return static_cast<QComboBox*>(w)->lineEdit(); },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
        {"memo moving on with Enter",
         [](QWidget* p) {
             auto* m = new MemoEdit(p);
             m->setMaxLength(160);
             m->setEnterMovesFocus(true);
             return m;
         },
         [](QWidget* w) { return static_cast<MemoEdit*>(w)->viewport(); },
         [](QWidget* w) { return static_cast<MemoEdit*>(w)->toPlainText(); }},
    };
    for (const Field& f : fields) {
        for (How how : {How::Paste, How::Drop, How::InputMethod}) {
            SCOPED_TRACE(std::string(f.name) + ", " + nameOf(how));
            QDialog window;
            auto* layout = new QVBoxLayout(&window);
            QWidget* field = f.make(&window);
            layout->addWidget(field);
            EnterAsTab::install(&window);
            ASSERT_TRUE(activate(&window));
            field->setFocus(Qt::OtherFocusReason);
            putIn(how == How::Drop ? f.dropTarget(field) : field, how, kPasted);
            EXPECT_EQ(f.text(field), kBlanked);
        }
    }
}

// The field's signals, its modified mark and the program's own text.
TEST(TextFieldGuard, OnlyTheBlankedTextIsEverSeenAndTheProgramsTextStays) {
    QDialog window;
    auto* edit = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    ASSERT_TRUE(activate(&window));
    edit->setFocus(Qt::OtherFocusReason);
    QStringList seen;
    QObject::connect(edit, &QLineEdit::textChanged, [&](const QString& t) { seen << t; });
    QObject::connect(edit, &QLineEdit::textEdited, [&](const QString& t) { seen << t; });
    putIn(edit, How::Paste, QStringLiteral("№ 5\r\nвід"));
    EXPECT_EQ(edit->text(), "№ 5  від");  // each control character is one blank
    for (const QString& t : seen)
        EXPECT_FALSE(text::hasUnprintableCp1251(t)) << t.toStdString();
    // A window that acts only on an edited field still hears of it.
    EXPECT_TRUE(edit->isModified());

    // What the program puts in stays as it is; once the user edits it, the text is the user's.
    edit->setText(QStringLiteral("a\tb"));
    EXPECT_EQ(edit->text(), "a\tb");
    edit->end(false);
    type(edit, "c");
    EXPECT_EQ(edit->text(), "a bc");

    // A validator the window sets once the rule is on goes behind it the next time the user acts.
    edit->clear();
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(".{0,5}"), edit));
    putIn(edit, How::Paste, QStringLiteral("1\t2\t3\t4"));
    EXPECT_EQ(edit->text(), "");  // seven characters: the window's own rule refuses them
    putIn(edit, How::Paste, QStringLiteral("1\t2"));
    EXPECT_EQ(edit->text(), "1 2");
}

// A memo that keeps its lines keeps line breaks; a tab is a blank there too. One that moves on with
// Enter starts no new line from any key.
TEST(TextFieldGuard, MemoKeepsLinesOnlyWhereEnterStartsThem) {
    MemoEdit lines;
    lines.setMaxLength(40);
    putIn(lines.viewport(), How::Drop, QStringLiteral("a\tb\r\nc"));
    EXPECT_EQ(lines.toPlainText(), "a b\nc");

    QDialog window;
    auto* purpose = new MemoEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(purpose);
    purpose->setEnterMovesFocus(true);
    purpose->setTabChangesFocus(false);
    ASSERT_TRUE(activate(&window));
    purpose->setFocus(Qt::OtherFocusReason);
    type(purpose, "a");
    press(purpose, Qt::Key_Return, QStringLiteral("\r"), Qt::ShiftModifier);
    press(purpose, Qt::Key_Enter, QStringLiteral("\r"), Qt::ControlModifier | Qt::KeypadModifier);
    press(purpose, Qt::Key_Tab, QStringLiteral("\t"));
    type(purpose, "b");
    EXPECT_EQ(purpose->toPlainText(), "a b");
}

// A character typed from the keyboard that shows something no table holds (an emoji) is one blank;
// one that shows nothing (a zero-width joiner typed with Ctrl+Shift) is dropped. The cursor stands
// after what was typed, so what is typed next follows it. Delete still deletes.
TEST(TextFieldGuard, ATypedCharacterNoTableHoldsIsOneBlankWithTheCursorAfterIt) {
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    auto* memo = new MemoEdit(&window);
    memo->setMaxLength(20);
    auto* short3 = new QLineEdit(&window);
    short3->setMaxLength(3);
    for (QWidget* w : std::initializer_list<QWidget*>{edit, combo, memo, short3})
        layout->addWidget(w);
    ASSERT_TRUE(activate(&window));
    const struct {
        const char* name;
        QWidget* field;
        std::function<QString()> text;
    } fields[] = {
        {"line edit", edit, [&] { return edit->text(); }},
        {"editable combo box", combo, [&] { return combo->currentText(); }},
        {"memo", memo, [&] { return memo->toPlainText(); }},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        f.field->setFocus(Qt::OtherFocusReason);
        type(f.field, "a");
        press(f.field, 0, kEmoji);
        type(f.field, "b");
        press(f.field, 0, QStringLiteral("\u200D"), Qt::ControlModifier | Qt::ShiftModifier);
        type(f.field, "c");
        EXPECT_EQ(f.text(), "a bc");
        press(f.field, Qt::Key_Left);
        press(f.field, Qt::Key_Left);
        press(f.field, Qt::Key_Delete, QStringLiteral("\x7F"));
        EXPECT_EQ(f.text(), "a c");
    }
    // A field one place short of an emoji takes half of its pair, and that half is a blank too.
    short3->setFocus(Qt::OtherFocusReason);
    type(short3, "ab");
    putIn(short3, How::Paste, kEmoji);
    EXPECT_EQ(short3->text(), "ab ");
}

// Text pasted into the middle of a field: what shows nothing is dropped, what shows something no
// table holds is a blank, and the cursor stands right after what came in, so the next key types
// there.
TEST(TextFieldGuard, APasteInsideTheTextLeavesTheCursorAfterWhatCameIn) {
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* memo = new MemoEdit(&window);
    memo->setMaxLength(40);
    memo->setEnterMovesFocus(true);
    layout->addWidget(edit);
    layout->addWidget(memo);
    ASSERT_TRUE(activate(&window));
    const struct {
        QString pasted, result;  // the result once "!" is typed after the paste
    } cases[] = {
        {QStringLiteral("Рома\u00ADшка"), QStringLiteral("ТОВ «Ромашка!»")},
        {QStringLiteral("\u200FРом\u2060аш\uFEFFка\u202C"), QStringLiteral("ТОВ «Ромашка!»")},
        {QStringLiteral("Рома\U0001F600шка"), QStringLiteral("ТОВ «Рома шка!»")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        edit->setFocus(Qt::OtherFocusReason);
        edit->setText(QStringLiteral("ТОВ «»"));
        edit->setCursorPosition(5);
        putIn(edit, How::Paste, c.pasted);
        type(edit, "!");
        EXPECT_EQ(edit->text(), c.result);

        memo->setFocus(Qt::OtherFocusReason);
        memo->setPlainText(QStringLiteral("ТОВ «»"));
        QTextCursor at = memo->textCursor();
        at.setPosition(5);
        memo->setTextCursor(at);
        putIn(memo, How::Paste, c.pasted);
        type(memo, "!");
        EXPECT_EQ(memo->text(), c.result);
    }
}

// The Ukrainian apostrophe U+02BC, which the Ukrainian keyboard types and official texts use, is
// the apostrophe ’ the tables hold, typed or pasted, and a non-breaking hyphen or a minus is '-':
// a name keeps its letters together. A character with no such near one is still one blank.
TEST(TextFieldGuard, ACharacterWithANearOneTheTableHoldsBecomesIt) {
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    auto* memo = new MemoEdit(&window);
    memo->setMaxLength(60);
    memo->setEnterMovesFocus(true);
    for (QWidget* w : std::initializer_list<QWidget*>{edit, combo, memo})
        layout->addWidget(w);
    ASSERT_TRUE(activate(&window));
    const struct {
        const char* name;
        QWidget* field;
        std::function<QString()> text;
        std::function<void()> clear;
    } fields[] = {
        {"line edit", edit, [&] { return edit->text(); }, [&] { edit->clear(); }},
        {"editable combo box", combo, [&] { return combo->currentText(); }, [&] { combo->setEditText(QString()); }},
        {"memo", memo, [&] { return memo->text(); }, [&] { memo->clear(); }},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        f.field->setFocus(Qt::OtherFocusReason);
        f.clear();
        type(f.field, "Григор");
        press(f.field, 0, QStringLiteral("\u02BC"));
        type(f.field, "єв");
        EXPECT_EQ(f.text(), QStringLiteral("Григор’єв"));
        type(f.field, " ");
        putIn(f.field, How::Paste, QStringLiteral("обʼєкт 5\u2011а \u2212 2 \u20B4"));
        type(f.field, "!");  // the cursor stands after what came in
        EXPECT_EQ(f.text(), QStringLiteral("Григор’єв об’єкт 5-а - 2  !"));
    }
}

// The cell editors of a grid, the paste into a cell from the grid itself included.
TEST(TextFieldGuard, GridCellsTakeABlankForACharacterNoTableHolds) {
    ia::ScriptedInteraction ui;
    MemTable table;
    table.setFields({{"Naz", MemField::Text, 54}});
    table.appendRow({"Назва"});
    table.first();
    DataGrid grid;
    GridColumn naz;
    naz.field = "Naz";
    naz.caption = "Назва";
    grid.setTable(&table);
    grid.setColumns({naz});
    grid.resize(400, 200);
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.view()->setFocus();
    QCoreApplication::processEvents();

    grid.view()->setCurrentIndex(grid.view()->model()->index(0, 0));
    QGuiApplication::clipboard()->setText(kPasted);
    press(grid.view(), Qt::Key_V, {}, Qt::ControlModifier);
    ASSERT_TRUE(grid.isEditing());
    ASSERT_TRUE(grid.commitEdit());
    EXPECT_EQ(table.value(0, "Naz").toString(), kBlanked);

    ASSERT_TRUE(grid.editCell(0, 0));
    auto* line = qobject_cast<QLineEdit*>(grid.editor());
    ASSERT_NE(line, nullptr);
    line->end(false);
    putIn(line, How::InputMethod, QStringLiteral("\r\nx"));
    ASSERT_TRUE(grid.commitEdit());
    EXPECT_EQ(table.value(0, "Naz").toString(), kBlanked + "  x");
}

}  // namespace
