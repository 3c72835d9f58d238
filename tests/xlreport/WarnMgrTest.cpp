// The warning manager under a scripted user, the message list window and its colours.

#include "xlreport/GrUt.h"
#include "xlreport/WarnMgrStd.h"
#include "xlreport/clMesLog.h"
#include "xlreport/Comm.h"

#include "platform/interaction/ScriptedInteraction.h"
#include "platform/widgets/DataGrid.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <gtest/gtest.h>

using ia::BoxKind;
using Shown = ia::ScriptedInteraction::Shown;

namespace {

// Positions of the buttons in the three-button box, as answerButton() takes them. 0 goes on, 1
// stops the operation unless wmnrAbortExit is set, and 2 turns the manager to ModeCollect.
enum Button { Continue = 0, GiveUp = 1, DoNotDisturb = 2 };

// Holds the arguments the tests do not vary at null and 0. A stopped operation does not come back
// through the result; it leaves as an exception, which stops() turns into a value.
bool notify(TWarnManagerNotif& m, int type, WarnMgrNtf_Rez_E flags, const QString& op, const QString& mes) {
    return m.Notify(nullptr, type, flags, op, mes, 0, 0);
}

// Only ia::SilentAbort counts as a stop. An unrelated exception passes through and fails the
// calling test, so it cannot be mistaken for one.
bool stops(TWarnManagerNotif& m, int type, WarnMgrNtf_Rez_E flags, const QString& op, const QString& mes) {
    try {
        notify(m, type, flags, op, mes);
        return false;
    } catch (const ia::SilentAbort&) {
        return true;
    }
}

}  // namespace

TEST(WarnManager, ButtonMessageBoxResultsAndTypeCaptions) {
    ia::ScriptedInteraction ui;
    // The result belongs to the button, not to its position: Retry gives 4 both as index 1 of
    // AbortRetryIgnore and as index 0 of RetryCancel, and Cancel gives 2 as index 2 of YesNoCancel
    // and as index 1 of OkCancel.
    const struct {
        MsgButtons buttons;
        int index;
        int result;
    } cases[] = {{MsgButtons::AbortRetryIgnore, 0, 3}, {MsgButtons::AbortRetryIgnore, 1, 4},
                 {MsgButtons::AbortRetryIgnore, 2, 5}, {MsgButtons::YesNoCancel, 2, 2},
                 {MsgButtons::YesNo, 1, 7},           {MsgButtons::RetryCancel, 0, 4},
                 {MsgButtons::OkCancel, 1, 2},        {MsgButtons::Ok, 0, 1}};
    for (const auto& c : cases) {
        // The answer is queued before the call, because the box takes it from the script while it
        // runs.
        ui.answerButton(c.index);
        EXPECT_EQ(ButtonMessageBox(nullptr, QStringLiteral("t"), QStringLiteral("c"), ia::Icon::Warning, c.buttons, {}, {}, {}), c.result);
    }
    EXPECT_EQ(TWarnManagerNotif::TypeCaption(0), QStringLiteral("Помилка"));
    EXPECT_EQ(TWarnManagerNotif::TypeCaption(1), QStringLiteral("Зауваження"));
    EXPECT_EQ(TWarnManagerNotif::TypeCaption(2), QStringLiteral("Інформація"));
    // A type outside 0 to 2 falls back to the caption of an error.
    EXPECT_EQ(TWarnManagerNotif::TypeCaption(7), QStringLiteral("Помилка"));
    EXPECT_TRUE(ui.scriptDone());
}

TEST(WarnManager, AnEmptyOperationShowsTheMessageOnlyAndLineBreaksAreLoggedAsBlanks) {
    ia::ScriptedInteraction ui;
    TWarnManagerNotif m;
    // Two answers are queued ahead, one for each notification below.
    ui.answerButton(Continue);
    ui.answerButton(Continue);
    EXPECT_FALSE(notify(m, 1, {}, QString(), QStringLiteral("перший\r\nрядок")));
    EXPECT_FALSE(notify(m, 2, {}, QStringLiteral("Urzb!Аркуш1"), QStringLiteral("другий")));
    // The box keeps the line break of the message and puts the operation on a line of its own.
    // With an empty operation there is no leading break.
    EXPECT_EQ(ui.shown(), (QList<Shown>{{BoxKind::ThreeButton, QStringLiteral("Зауваження"), QStringLiteral("перший\r\nрядок")},
                                        {BoxKind::ThreeButton, QStringLiteral("Інформація"), QStringLiteral("Urzb!Аркуш1\r\nдругий")}}));
    TLogMem* log = m.GetLog();
    ASSERT_EQ(log->rowCount(), 2);
    EXPECT_EQ(log->value(0, QStringLiteral("ObjName")).toString(), QString());
    // In the log the pair \r\n becomes one blank, not two.
    EXPECT_EQ(log->value(0, QStringLiteral("Mes")).toString(), QStringLiteral("перший рядок"));
    EXPECT_EQ(log->value(1, QStringLiteral("ObjName")).toString(), QStringLiteral("Urzb!Аркуш1"));
    // Record IDs run one ahead of the row index: row 1 has ID 2.
    EXPECT_EQ(log->value(1, QStringLiteral("ID")).toLongLong(), 2);
    EXPECT_EQ(log->value(1, QStringLiteral("Type")).toLongLong(), 2);
    // The time of day cannot be foretold, so only its shape, down to milliseconds, is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$")).match(log->value(1, QStringLiteral("Time")).toString()).hasMatch());
}

TEST(WarnManager, DoNotDisturbCollectsTheRestAndListsEverythingOnce) {
    ia::ScriptedInteraction ui;
    TWarnManagerNotif m;
    m.Caption = QStringLiteral("Звіт на двох листах");
    // This is the only answer for three notifications, so the second and third must not ask.
    ui.answerButton(DoNotDisturb);
    notify(m, 1, {}, QString(), QStringLiteral("перше"));
    EXPECT_EQ(m.Mode(), TWarnManagerNotif::ModeCollect);
    notify(m, 0, {}, QStringLiteral("op"), QStringLiteral("друге"));
    // The same flag stops the operation in ModeAsk. notify() is called without a catch here, so
    // collecting must also not throw.
    notify(m, 0, wmnrContinueAbort, QStringLiteral("op"), QStringLiteral("третє"));  // collected, no error box
    EXPECT_EQ(ui.shown().size(), 1);
    // Starts at -1 so that a handler that did not run cannot pass for an empty list.
    int listed = -1;
    QString title, description;
    // The handler must be in place before Finish(), since the list opens inside that call. It
    // copies out what the checks below need while the window is open.
    ui.onModal(QStringLiteral("TFrmMesLog"), [&](QDialog* d) {
        auto* list = static_cast<TFrmMesLog*>(d);
        listed = list->m_gr->table()->rowCount();
        title = list->windowTitle();
        description = list->m_lbDescr->toPlainText();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(m.Finish(), TWarnManagerNotif::ModeAsk);
    // The first message counts too, although the user had already seen it in a box.
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(title, QStringLiteral("Звіт на двох листах"));
    EXPECT_EQ(description, QStringLiteral("Звіт на двох листах"));
    // Listing empties the log, so the next sheet does not list the same messages again.
    EXPECT_TRUE(m.IsLogEmpty());
    // The next sheet asks again.
    ui.answerButton(Continue);
    notify(m, 1, {}, QString(), QStringLiteral("знову"));
    EXPECT_EQ(ui.shown().size(), 2);
    EXPECT_TRUE(ui.unscripted().isEmpty());
}

TEST(WarnManager, AnsweredProblemsShowNoListButStayInTheLog) {
    ia::ScriptedInteraction ui;
    TWarnManagerNotif m;
    for (int i = 0; i < 3; ++i) {
        ui.answerButton(Continue);
        notify(m, 1, {}, QString(), QStringLiteral("problem %1").arg(i));
    }
    EXPECT_EQ(m.Finish(), TWarnManagerNotif::ModeAsk);  // no modal run was scripted: none happened
    // Unlike after collecting, Finish() has nothing to list here and leaves the log as it was.
    EXPECT_EQ(m.GetLog()->rowCount(), 3);
    EXPECT_TRUE(ui.unscripted().isEmpty());
}

TEST(WarnManager, WhatStopsTheOperation) {
    ia::ScriptedInteraction ui;
    TWarnManagerNotif m;
    // Without wmnrContinueAbort the user is asked and only GiveUp stops. With it an error box
    // replaces the question and the operation stops. Adding wmnrAbortExit takes the stop away in
    // both situations.
    const struct {
        WarnMgrNtf_Rez_E flags;
        int answer;  // -1: no question, an error box
        bool stop;
    } cases[] = {
        {{}, Continue, false},
        {{}, GiveUp, true},
        {wmnrAbortExit, GiveUp, false},  // no answer stops it
        {wmnrContinueAbort, -1, true},
        {wmnrContinueAbort | wmnrAbortExit, -1, false},
    };
    for (const auto& c : cases) {
        // The manager is shared by the cases, but each one must show exactly one box of its own.
        ui.clearShown();
        if (c.answer >= 0)
            ui.answerButton(c.answer);
        EXPECT_EQ(stops(m, 0, c.flags, QStringLiteral("op"), QStringLiteral("m")), c.stop) << int(c.flags);
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown().front().kind, c.answer >= 0 ? BoxKind::ThreeButton : BoxKind::ErrorBox);
        if (c.answer < 0) {
            // The error box has a fixed caption with an exclamation mark, not the one
            // TypeCaption(0) gives.
            EXPECT_EQ(ui.shown().front(), (Shown{BoxKind::ErrorBox, QStringLiteral("Помилка!"), QStringLiteral("op\r\nm")}));
        }
    }
    // Neither GiveUp nor the error boxes change the mode; of the three answers only DoNotDisturb
    // does.
    EXPECT_EQ(m.Mode(), TWarnManagerNotif::ModeAsk);
}

TEST(WarnManager, RaiseModeRaisesTheTextOnOneLine) {
    ia::ScriptedInteraction ui;
    TWarnManagerNotif m;
    m.SetMode(TWarnManagerNotif::ModeRaise);
    try {
        notify(m, 0, {}, QStringLiteral("op"), QStringLiteral("a\r\nb"));
        ADD_FAILURE() << "nothing raised";
    } catch (const EWarnManagerError& e) {
        // Operation and message are joined by a blank, and the break inside the message becomes
        // another: "op" and "a\r\nb" give "op a b".
        EXPECT_EQ(e.message(), QStringLiteral("op a b"));
    }
    // Finish() turns ModeCollect back to ModeAsk but leaves ModeRaise in force.
    EXPECT_EQ(m.Finish(), TWarnManagerNotif::ModeRaise);
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST(MessageList, ColumnsColoursAndNames) {
    ia::ScriptedInteraction ui;
    QWidget owner;
    // One record for each known type and one of type 9, which has neither a colour nor a word of
    // its own.
    TLogMem log;
    log.Add(0, QStringLiteral("op"), QStringLiteral("помилка"));
    log.Add(1, QString(), QStringLiteral("попередження"));
    log.Add(2, QString(), QStringLiteral("інформація"));
    log.Add(9, QString(), QStringLiteral("інше"));
    TFrmMesLog list(&owner, &log, QStringLiteral("Опис"));
    EXPECT_EQ(list.objectName(), QStringLiteral("FrmGrid"));
    // A second window under the same owner gets a numbered object name, and a null log gives an
    // empty list.
    TFrmMesLog second(&owner, nullptr, QString());
    EXPECT_EQ(second.objectName(), QStringLiteral("FrmGrid_1"));
    EXPECT_EQ(second.m_dc->rowCount(), 0);
    // No modal run is scripted at this point: an empty list must return false without opening.
    EXPECT_FALSE(second.ShowIfNotEmpty());
    EXPECT_EQ(list.size(), QSize(553, 347));
    EXPECT_EQ(list.m_btClose->text(), QStringLiteral("&Зачинити"));

    DataGrid* grid = list.m_gr;
    const QStringList captions{QStringLiteral("№"), QStringLiteral("Тип"), QStringLiteral("Час"), QStringLiteral("Операція"), QStringLiteral("Повідомлення")};
    const int widths[] = {30, 80, 70, 130, 230};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(grid->columns()[c].caption, captions[c]);
        EXPECT_EQ(grid->columns()[c].width, widths[c]);
    }
    EXPECT_EQ(grid->frozenColumns(), 2);
    EXPECT_EQ(grid->columns()[1].alignment, Qt::AlignLeft);
    EXPECT_EQ(grid->columns()[2].alignment, Qt::AlignRight);

    // Asks the view's model, as painting does. Where no background is given, the result is an
    // invalid QColor.
    auto background = [&](int row, int column) {
        return grid->view()->model()->index(row, column).data(Qt::BackgroundRole).value<QColor>();
    };
    EXPECT_EQ(background(0, 1), QColor(255, 153, 153));
    EXPECT_EQ(background(1, 1), QColor(255, 250, 17));
    EXPECT_EQ(background(2, 1), QColor(153, 255, 255));
    // This is the fourth record, an even one, yet the type column takes no stripe: it is coloured
    // by type alone.
    EXPECT_FALSE(background(3, 1).isValid());
    EXPECT_FALSE(background(0, 3).isValid());          // the first record is odd
    EXPECT_EQ(background(1, 3), QColor(204, 204, 153));  // the second is even
    EXPECT_FALSE(background(1, 0).isValid());           // fixed columns keep theirs

    // The model keeps the type as a number, and the delegate of column 1 turns it into a word.
    // Type 1 reads differently here than in the box caption, and an unknown type shows its number.
    auto* delegate = qobject_cast<QStyledItemDelegate*>(grid->view()->itemDelegateForColumn(1));
    ASSERT_TRUE(delegate);
    const QStringList types{QStringLiteral("Помилка"), QStringLiteral("Попередження"), QStringLiteral("Інформація"), QStringLiteral("9")};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(delegate->displayText(grid->view()->model()->index(r, 1).data(), QLocale()), types[r]);

    bool shown = false;
    // The handler is keyed by the object name checked above.
    ui.onModal(QStringLiteral("FrmGrid"), [&](QDialog*) {
        shown = true;
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(list.ShowIfNotEmpty());
    EXPECT_TRUE(shown);
}

TEST(MessageList, FitLastColumnTakesWhatIsLeft) {
    QStandardItemModel model(2, 3);
    QTableView view;
    view.setModel(&model);
    view.resize(400, 200);
    view.show();
    view.horizontalHeader()->resizeSection(0, 50);
    view.horizontalHeader()->resizeSection(1, 70);
    FitLastColumn(&view);
    // The other two sections take 50 + 70 = 120, and the last gets the rest of the viewport.
    EXPECT_EQ(view.horizontalHeader()->sectionSize(2), view.viewport()->width() - 120);
    // A first section of 1000 is wider than the whole view of 400, so the remainder is negative.
    view.horizontalHeader()->resizeSection(0, 1000);
    const int before = view.horizontalHeader()->sectionSize(2);
    FitLastColumn(&view);  // nothing left: unchanged
    EXPECT_EQ(view.horizontalHeader()->sectionSize(2), before);
    // Column 2 drops out of the sum once hidden. Column 1 becomes the one to stretch and gives up
    // its width of 70.
    view.setColumnHidden(2, true);
    view.horizontalHeader()->resizeSection(0, 50);
    FitLastColumn(&view);  // the last visible column now
    EXPECT_EQ(view.horizontalHeader()->sectionSize(1), view.viewport()->width() - 50);
}
