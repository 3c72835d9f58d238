// Two copies of the program on one data folder, each with its register of distributions or of
// orders open, pressing "Новий" or saving a row at the same moment: one of them does it, and the
// other then finds the tables as the first left them. No distribution is archived twice or
// numbered twice, no row is said to be stored and lost, and no row lands under a number it was not
// meant for; the copy that came second is told, and its register shows the new state.

#include "support/GridTyping.h"
#include "DistribFixture.h"
#include "OrderFixture.h"

#include "app/Maintenance.h"
#include "data/Helpers.h"
#include "distrib/clR_Distrib.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"
#include "support/KeyPress.h"
#include "support/TwoCopies.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QLineEdit>
#include <QSpinBox>

namespace {

class DistribTwoCopies : public distrib_test::DistribEntryTest {
protected:
    void SetUp() override {
        DistribEntryTest::SetUp();
        fillMap("Rsk.dbf", {{{"SK", 1}, {"NSK", "Загальний"}, {"TAG", 0}}});
    }
    void makeArchive(const QList<QVariantMap>& rows) { fillMap("VddArh.dbf", rows); }
    static QVariantMap distribRow(int num, const char* kokpo, const char* amount) {
        return vddRow({{"NRGL", num},
                       {"KOKPO", kokpo},
                       {"S0", distrib_test::cash(amount)},
                       {"S1", distrib_test::cash(amount)}});
    }
    // The rows of a table as "NRGL|S1" in record order.
    QStringList numbersAndAmounts(const char* table) {
        sql::Query q(*data, QStringLiteral("SELECT NRGL, S1 FROM %1").arg(QString::fromLatin1(table)));
        q.exec();
        QStringList out;
        for (int r = 0; r < q.rowCount(); ++r)
            out << q.value(r, 0).toString() + u'|' + cellText(q.value(r, 1));
        return out;
    }
    static std::unique_ptr<TfrmR_Distrib> openRegister() {
        auto w = std::make_unique<TfrmR_Distrib>();
        w->FormShow();
        return w;
    }
    // "Новий" in a register: the texts it showed, then the number it shows.
    QStringList pressNew(TfrmR_Distrib& w) {
        ui.clearShown();
        w.acNewExecute();
        return ui.texts() << QStringLiteral("№") + w.BaseNum();
    }
    // The records of a table, every column, "a|b|…" in record order: a row lost or changed shows.
    QStringList held(const char* table) { return dataRows(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(table))); }
    // The named columns of a table's records, "a|b" in record order, amounts with two decimals and
    // dates in ISO form.
    QStringList columnsOf(const char* table, const char* columns) {
        sql::Query q(*data, QStringLiteral("SELECT %1 FROM %2").arg(QString::fromLatin1(columns), QString::fromLatin1(table)));
        q.exec();
        QStringList out;
        for (int r = 0; r < q.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c)
                cells << cellText(q.value(r, c));
            out << cells.join(u'|');
        }
        return out;
    }
    // Runs `steps` as another copy of the program, a process of its own, and waits for its end: what
    // it showed. Started as the second of two copies with no first, it never waits for a lock.
    static twocopies::Copy inAnotherCopy(const std::function<QStringList()>& steps) {
        return twocopies::detail::finish(twocopies::detail::start(false, steps));
    }
    // Types `text` into the cell and commits it as the user does; false when the grid refused it.
    static bool typeInto(TfrmR_Distrib& w, int row, const char* field, const QString& text) {
        return gridtyping::typeIntoCell(*w.cxGrid1, row, QString::fromLatin1(field), text);
    }
    // F4 in an entry dialog of the register `w`: the texts it showed, then the amount the dialog
    // still holds (0 once the row is stored and the dialog cleared).
    QStringList pressSave(TfrmR_Distrib& w, TfrmDistrib& d) {
        distr::setDistribRegister(&w);
        ui.clearShown();
        d.acSave->trigger();
        return ui.texts() << d.cxS->value().toString(2);
    }
};

// Both copies show distribution №N with its rows and press "Новий" at once: the first sets №N
// aside once and begins №N+1, the second finds it set aside and shows the same №N+1, says so and
// archives nothing; Vdd.dbf is left empty for the one new distribution.
TEST_F(DistribTwoCopies, NewPressedInBothAtOnceArchivesOnceAndGivesOneNumber) {
    const struct {
        const char* what;
        QList<QVariantMap> archived, current;
        QStringList archiveAfter;
        int shown, next;
    } cases[] = {
        {"the first distribution", {}, {distribRow(1, "111", "100.00"), distribRow(1, "222", "100.00")},
         {"1|100.00", "1|100.00"}, 1, 2},
        {"after two archived", {distribRow(1, "111", "5.00"), distribRow(2, "111", "7.00")},
         {distribRow(3, "333", "33.00")}, {"1|5.00", "2|7.00", "3|33.00"}, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeArchive(c.archived);
        makeVdd(c.current);
        auto first = openRegister();
        auto second = openRegister();
        ASSERT_EQ(first->BaseNum(), QString::number(c.shown));
        ASSERT_EQ(second->BaseNum(), QString::number(c.shown));

        const twocopies::AtOnce at =
            twocopies::saveAtOnce([&] { return pressNew(*first); }, [&] { return pressNew(*second); });
        EXPECT_TRUE(at.raced);
        const QString next = QStringLiteral("№") + QString::number(c.next);
        EXPECT_EQ(at.first.status, 0);
        EXPECT_EQ(at.first.shown, QStringList{next});
        EXPECT_EQ(at.second.status, 0);
        EXPECT_EQ(at.second.shown, (QStringList{TfrmR_Distrib::setAsideElsewhereText(c.shown, c.next), next}));
        EXPECT_EQ(numbersAndAmounts("VddArh"), c.archiveAfter);
        EXPECT_TRUE(numbersAndAmounts("Vdd").isEmpty());
    }
}

// F4 of a row of №1 in one copy and "Новий" in the other at once. Saved first: the row is stored
// and then set aside with №1. "Новий" first: the row is refused with what happened, the dialog
// keeps it, and neither table holds it under a number it was not meant for.
TEST_F(DistribTwoCopies, ARowSavedWhileAnotherCopyPressesNewIsArchivedOrRefusedNeverLost) {
    const QString refusal = QStringLiteral(
        "Запис до розподілу №1 не внесено: в іншій копії програми цей розподіл перенесено в архів і розпочато "
        "новий розподіл №2.\r\nРеєстр оновлено. Закрийте вікно введення й додайте запис знову.");
    for (const bool saveFirst : {true, false}) {
        SCOPED_TRACE(saveFirst ? "saved first" : "new first");
        makeArchive({});
        makeVdd({distribRow(1, "111", "100.00")});
        auto saving = openRegister();
        auto renewing = openRegister();
        distr::setDistribRegister(saving.get());
        const auto dialog = filledDialog(0, "1.04");

        const auto save = [&] { return pressSave(*saving, *dialog); };
        const auto renew = [&] { return pressNew(*renewing); };
        const twocopies::AtOnce at = saveFirst ? twocopies::saveAtOnce(save, renew) : twocopies::saveAtOnce(renew, save);
        EXPECT_TRUE(at.raced);
        const twocopies::Copy& saved = saveFirst ? at.first : at.second;
        const twocopies::Copy& renewed = saveFirst ? at.second : at.first;
        EXPECT_EQ(renewed.shown, QStringList{"№2"});
        EXPECT_EQ(saved.status, 0);
        if (saveFirst) {
            EXPECT_EQ(saved.shown, (QStringList{TfrmR_Distrib::kInserted, "0.00"}));
            EXPECT_EQ(numbersAndAmounts("VddArh"), (QStringList{"1|100.00", "1|1.04"}));
        } else {
            EXPECT_EQ(saved.shown, (QStringList{refusal, "1.04"}));
            EXPECT_EQ(numbersAndAmounts("VddArh"), QStringList{"1|100.00"});
        }
        EXPECT_TRUE(numbersAndAmounts("Vdd").isEmpty());
    }
}

// Copies A and B both show distribution №2 (p1 100.00, p2 50.00; p1 shares its recipient and codes
// with the row x2 that B may add next).
class DistribStaleCopy : public DistribTwoCopies {
protected:
    void SetUp() override {
        DistribTwoCopies::SetUp();
        makeArchive({});
        makeVdd({p1(), p2()});
    }
    static QVariantMap p1() { return distribRow(2, "1234567890", "100.00"); }
    static QVariantMap p2() { return distribRow(2, "2222222222", "50.00"); }

    // What copy A does through its stale view of №2, as the user does it.
    enum class Write { Number, Date, Cell, Delete, Signers, Load, File, Print };
    static const char* nameOf(Write w) {
        switch (w) {
        case Write::Number: return "number 5";
        case Write::Date: return "date";
        case Write::Cell: return "cell";
        case Write::Delete: return "delete p1";
        case Write::Signers: return "signers";
        case Write::Load: return "F9";
        case Write::File: return "Записати";
        case Write::Print: return "Друк";
        }
        return "";
    }
    // The question the write asks first (answered yes), if any.
    static QStringList asked(Write w) {
        if (w == Write::Delete)
            return {TfrmR_Distrib::kDeleteQuestion};
        if (w == Write::Signers)
            return {TfrmR_Distrib::kSignersQuestion};
        return {};
    }
    // Runs the write in `a`: the texts it showed, then the number it shows.
    QStringList write(TfrmR_Distrib& a, Write w) {
        distr::setDistribRegister(&a);
        ui.clearShown();
        switch (w) {
        case Write::Number:
            a.BaseNumEdit->setValue(5);
            Q_EMIT a.BaseNumEdit->editingFinished();  // left
            break;
        case Write::Date:
            a.cxDaglEdit->setDate(QDate(2026, 4, 2));
            Q_EMIT a.cxDaglEdit->editingFinished();
            break;
        case Write::Cell:
            typeInto(a, 0, "S1", "25");
            break;
        case Write::Delete:
            dm->dxMemR_DR.setCurrentRow(0);
            ui.answer(true);
            a.acDelete->trigger();
            break;
        case Write::Signers:
            ui.answer(true);
            a.acSigners->trigger();
            break;
        case Write::Load:
            a.acLoad->trigger();
            break;
        case Write::File:
            a.acEnableAll->trigger();  // a dialog asked for a file would be unscripted, and counted
            a.acSaveVdd->trigger();
            break;
        case Write::Print:
            a.acPrintDistr->trigger();
            break;
        }
        return ui.texts() << QStringLiteral("№") + a.BaseNum();
    }
    // B's "Новий", and with `addX2` B's row x2 (5.00) of the new distribution saved after it.
    QStringList renew(bool addX2) {
        auto b = openRegister();
        QStringList shown = pressNew(*b);
        if (addX2) {
            distr::setDistribRegister(b.get());
            const auto dialog = filledDialog(0, "5.00");
            shown << pressSave(*b, *dialog);
        }
        return shown;
    }
    static QStringList shownNumbersAndAmounts() {
        QStringList out;
        for (int r = 0; r < dm->dxMemR_DR.rowCount(); ++r)
            out << dm->dxMemR_DR.value(r, QStringLiteral("NRGL")).toString() + u'|' +
                       cellText(dm->dxMemR_DR.value(r, QStringLiteral("S1")));
        return out;
    }
};

// B pressed "Новий" (№2 set aside, №3 begun) and perhaps added x2 to №3; A, still showing №2, then
// types 5 into the number, edits a cell, deletes p1, changes the date or the signers, or presses
// F9. A writes nothing: neither table changes by a byte of a column, no stale row is relabelled and
// x2 is not deleted in p1's place. A shows what B left (№3, with x2 when B added it) and says what
// happened, as "Новий" says it to the copy that came second.
TEST_F(DistribStaleCopy, AWriteThroughADistributionAnotherCopySetAsideWritesNothing) {
    for (const bool addX2 : {false, true}) {
        for (const Write w : {Write::Number, Write::Date, Write::Cell, Write::Delete, Write::Signers, Write::Load}) {
            SCOPED_TRACE(std::string(nameOf(w)) + (addX2 ? ", x2 added by B" : ""));
            makeArchive({});
            makeVdd({p1(), p2()});
            auto a = openRegister();
            ASSERT_EQ(a->BaseNum(), "2");

            const twocopies::Copy b = inAnotherCopy([&] { return renew(addX2); });
            ASSERT_EQ(b.status, 0) << b.shown.join(u'/').toStdString();
            ASSERT_EQ(numbersAndAmounts("VddArh"), (QStringList{"2|100.00", "2|50.00"}));
            ASSERT_EQ(numbersAndAmounts("Vdd"), addX2 ? QStringList{"3|5.00"} : QStringList{});
            const QStringList archive = held("VddArh"), current = held("Vdd");

            QStringList told = asked(w);
            if (!addX2)
                told << TfrmR_Distrib::setAsideElsewhereText(2, 3);
            else if (w != Write::Load)  // F9 is asked to show what Vdd.dbf holds
                told << TfrmR_Distrib::changedElsewhereText(3, false);
            EXPECT_EQ(write(*a, w), told << "№3");
            // F9 sets the current distribution aside when its number is not archived yet, as in B.
            EXPECT_EQ(held("VddArh"), w == Write::Load ? archive + current : archive);
            EXPECT_EQ(held("Vdd"), current);
            EXPECT_EQ(shownNumbersAndAmounts(), addX2 ? QStringList{"3|5.00"} : QStringList{});
        }
    }
}

// The way to lose a row: after B's "Новий", A types 5 into the number and leaves it, then
// adds x2 and looks for p1 to delete it. A's number change is refused and A shows №3 as B does; x2
// goes into №3; p1 is no longer shown, so nothing can delete x2 in its place.
TEST_F(DistribStaleCopy, ANumberChangeAfterAnotherCopysNewRelabelsNothingAndTheRowAddedNextStays) {
    auto a = openRegister();
    const twocopies::Copy b = inAnotherCopy([&] { return renew(false); });
    ASSERT_EQ(b.shown, QStringList{"№3"});

    EXPECT_EQ(write(*a, Write::Number), (QStringList{TfrmR_Distrib::setAsideElsewhereText(2, 3), "№3"}));
    EXPECT_TRUE(shownNumbersAndAmounts().isEmpty());
    const auto dialog = filledDialog(0, "5.00");
    EXPECT_EQ(pressSave(*a, *dialog), (QStringList{TfrmR_Distrib::kInserted, "0.00"}));
    EXPECT_EQ(shownNumbersAndAmounts(), QStringList{"3|5.00"});
    EXPECT_EQ(numbersAndAmounts("Vdd"), QStringList{"3|5.00"});
    EXPECT_EQ(numbersAndAmounts("VddArh"), (QStringList{"2|100.00", "2|50.00"}));
    ui.answer(true);
    a->acDelete->trigger();  // on x2, the only row shown
    EXPECT_TRUE(numbersAndAmounts("Vdd").isEmpty());
    EXPECT_EQ(numbersAndAmounts("VddArh"), (QStringList{"2|100.00", "2|50.00"}));
}

// A's write and B's "Новий" at the same moment. "Новий" first: A writes nothing, shows №3 and says
// why. The write first: it is done, and B then sets №2 aside with it (or, after A's number change,
// shows №5 and sets nothing aside). No row is stored twice or lost either way.
TEST_F(DistribStaleCopy, AWriteAndAnotherCopysNewAtOnce) {
    const QString signer = UkrIToLatin(settings().Ker);
    const struct {
        Write write;
        const char* columns;
        QStringList archivedWhenWrittenFirst, vddWhenWrittenFirst;
    } cases[] = {
        {Write::Number, "NRGL, S1", {"2|100.00", "2|50.00"}, {"5|100.00", "5|50.00"}},
        {Write::Date, "NRGL, S1, DAGL", {"2|100.00|2026-04-02", "2|50.00|2026-04-02"}, {}},
        {Write::Cell, "NRGL, S1, S0", {"2|25.00|25.00", "2|50.00|50.00"}, {}},
        {Write::Delete, "NRGL, S1", {"2|50.00"}, {}},
        {Write::Signers, "NRGL, S1, FN", {"2|100.00|" + signer, "2|50.00|" + signer}, {}},
        {Write::Load, "NRGL, S1", {"2|100.00", "2|50.00"}, {}},
    };
    for (const auto& c : cases) {
        for (const bool writeFirst : {true, false}) {
            SCOPED_TRACE(std::string(nameOf(c.write)) + (writeFirst ? ", written first" : ", new first"));
            makeArchive({});
            makeVdd({p1(), p2()});
            auto a = openRegister();
            auto b = openRegister();
            const auto writeInA = [&] { return write(*a, c.write); };
            const auto newInB = [&] { return pressNew(*b); };
            const twocopies::AtOnce at =
                writeFirst ? twocopies::saveAtOnce(writeInA, newInB) : twocopies::saveAtOnce(newInB, writeInA);
            EXPECT_TRUE(at.raced);
            const twocopies::Copy& wrote = writeFirst ? at.first : at.second;
            const twocopies::Copy& renewed = writeFirst ? at.second : at.first;
            EXPECT_EQ(wrote.status, 0);
            EXPECT_EQ(renewed.status, 0);
            if (writeFirst) {
                EXPECT_EQ(wrote.shown, asked(c.write) << (c.write == Write::Number ? "№5" : "№2"));
                const QStringList renewedShown = c.write == Write::Number
                                                     ? QStringList{TfrmR_Distrib::changedElsewhereText(5, true), "№5"}
                                                     : QStringList{"№3"};
                EXPECT_EQ(renewed.shown, renewedShown);
                EXPECT_EQ(columnsOf("VddArh", c.columns), c.archivedWhenWrittenFirst);
                EXPECT_EQ(columnsOf("Vdd", c.columns), c.vddWhenWrittenFirst);
            } else {
                EXPECT_EQ(renewed.shown, QStringList{"№3"});
                EXPECT_EQ(wrote.shown, asked(c.write) << TfrmR_Distrib::setAsideElsewhereText(2, 3) << "№3");
                // №2 as both copies read it.
                EXPECT_EQ(columnsOf("VddArh", "NRGL, S1, S0, DAGL, FN"),
                          (QStringList{"2|100.00|100.00|2026-03-10|Іваненко І.І.", "2|50.00|50.00|2026-03-10|Іваненко І.І."}));
                EXPECT_TRUE(numbersAndAmounts("Vdd").isEmpty());
            }
        }
    }
}

// What another copy did to №2 while A showed it: deleted p1 (and perhaps compacted Vdd.dbf after,
// so that p2 lies in p1's record), or added x2.
enum class Elsewhere { Deleted, DeletedAndCompacted, Added };

const char* elsewhereName(Elsewhere e) {
    switch (e) {
    case Elsewhere::Deleted: return "B deleted p1";
    case Elsewhere::DeletedAndCompacted: return "B deleted p1 and compacted";
    case Elsewhere::Added: return "B added x2";
    }
    return "";
}

class DistribChangedCopy : public DistribStaleCopy {
protected:
    // B's change of №2, in a process of its own: the texts it showed.
    QStringList changeInB(Elsewhere e) {
        auto b = openRegister();
        distr::setDistribRegister(b.get());
        if (e == Elsewhere::Added) {
            const auto dialog = filledDialog(0, "5.00");
            return pressSave(*b, *dialog);
        }
        ui.clearShown();
        dm->dxMemR_DR.setCurrentRow(0);
        ui.answer(true);
        b->acDelete->trigger();
        if (e == Elsewhere::DeletedAndCompacted)
            compactTable(*data, QStringLiteral("Vdd.dbf"), QStringLiteral("Zvdd.Dbf"), QStringLiteral("VddTmp.Dbf"));
        return ui.texts();
    }
    // The rows A shows and the records of Vdd.dbf, in the columns a write may change:
    // "record|NRGL|KOKPO|S1|DAGL|FN".
    static QStringList shownRows() {
        const MemTable& ws = dm->dxMemR_DR;
        QStringList out;
        for (int r = 0; r < ws.rowCount(); ++r) {
            QStringList cells;
            for (const char* c : {"RECNO", "NRGL", "KOKPO", "S1", "DAGL", "FN"})
                cells << cellText(ws.value(r, QString::fromLatin1(c)));
            out << cells.join(u'|');
        }
        return out;
    }
    QStringList storedRows() { return columnsOf("Vdd", "rowid, NRGL, KOKPO, S1, DAGL, FN"); }
};

// A shows №2 (p1 100.00, p2 50.00); B deletes p1 (with or without a compaction after) or adds x2.
// A's number change, date change and "Заміна реквізитів" go into the rows Vdd.dbf holds, and A then
// shows exactly those rows, its total theirs, and says that they had changed since it read them.
// "Записати" and "Друк" through the stale view write no file and print nothing: A shows the rows
// as they are and says so. A deleted row is never shown, renumbered, written or printed.
TEST_F(DistribChangedCopy, AWriteOfEveryRowOrTheFileOrThePrintShowsWhatTheTableHolds) {
    const QString signer = UkrIToLatin(settings().Ker);
    const QString file = folder + QStringLiteral("/fvdd345.dbf");
    for (const Elsewhere e : {Elsewhere::Deleted, Elsewhere::DeletedAndCompacted, Elsewhere::Added}) {
        for (const Write w : {Write::Number, Write::Date, Write::Signers, Write::File, Write::Print}) {
            SCOPED_TRACE(std::string(elsewhereName(e)) + ", " + nameOf(w));
            makeArchive({});
            makeVdd({p1(), p2()});
            QFile::remove(file);
            auto a = openRegister();
            ASSERT_EQ(shownNumbersAndAmounts(), (QStringList{"2|100.00", "2|50.00"}));

            const twocopies::Copy b = inAnotherCopy([&] { return changeInB(e); });
            ASSERT_EQ(b.status, 0) << b.shown.join(u'/').toStdString();
            const QStringList before = storedRows();
            ASSERT_EQ(before.size(), e == Elsewhere::Added ? 3 : 1);
            const qsizetype asks = ui.fileAsks().size(), previews = ui.previews().size();

            QStringList told = asked(w);
            told << (w == Write::File ? TfrmR_Distrib::kRowsChangedNoFile
                     : w == Write::Print ? TfrmR_Distrib::kRowsChangedNoPrint
                                         : TfrmR_Distrib::kRowsChangedWritten);
            EXPECT_EQ(write(*a, w), told << (w == Write::Number ? "№5" : "№2"));

            const QStringList after = storedRows();
            for (const QString& r : after) {
                const QStringList cells = r.split(u'|');
                EXPECT_EQ(cells[1], w == Write::Number ? "5" : "2");
                if (w == Write::Date) {
                    EXPECT_EQ(cells[4], "2026-04-02");
                }
                if (w == Write::Signers) {
                    EXPECT_EQ(cells[5], signer);
                }
            }
            if (w == Write::File || w == Write::Print) {
                EXPECT_EQ(after, before);
            }
            EXPECT_EQ(held("VddArh").size(), w == Write::Number ? before.size() : 0);  // №2 set aside first
            EXPECT_EQ(shownRows(), after);
            EXPECT_EQ(a->cxGrid1->footerText(a->cxGrid1->columnOf("S1")), e == Elsewhere::Added ? "155.00" : "50.00");
            EXPECT_EQ(ui.fileAsks().size(), asks);
            EXPECT_EQ(ui.previews().size(), previews);
            EXPECT_FALSE(QFile::exists(file));
        }
    }
}

// A refused edit of the note in row `row` of `grid`, the editor open where the user typed (the grid
// scrolled sideways to it): what the user was told, and how far the grid was then scrolled sideways.
struct RefusedEdit {
    QStringList told;
    int scrolled = -1;
};
RefusedEdit refusedNoteEdit(ia::ScriptedInteraction& ui, DataGrid& grid, int row) {
    RefusedEdit out;
    if (!grid.editCell(row, grid.columnOf(QStringLiteral("NAZ"))))
        return out;
    out.scrolled = grid.view()->horizontalScrollBar()->value();
    auto* line = qobject_cast<QLineEdit*>(grid.editor());
    if (!line)
        line = qobject_cast<QLineEdit*>(grid.editor()->focusProxy());
    line->setText(QStringLiteral("нова"));
    ui.clearShown();
    EXPECT_FALSE(grid.commitEdit());
    grid.cancelEdit();
    QCoreApplication::processEvents();
    out.told = ui.texts();
    return out;
}

// The user's edit of the note in row `row` of `grid` by keys: the cell made current, F2, `text`
// typed and Enter. What the user was told.
QStringList typedNoteEdit(ia::ScriptedInteraction& ui, DataGrid& grid, int row, const QString& text) {
    QTableView* view = grid.view();
    view->setFocus(Qt::OtherFocusReason);
    view->setCurrentIndex(view->model()->index(grid.shownRowOf(row), grid.columnOf(QStringLiteral("NAZ"))));
    ui.clearShown();
    pressKey(Qt::Key_F2);
    typeText(text);
    pressKey(Qt::Key_Return);
    QCoreApplication::processEvents();
    return ui.texts();
}

// The widget with the keys is the grid or its editor.
bool keysInGrid(const DataGrid& grid) {
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == &grid || grid.isAncestorOf(focused));
}

// B deleted the first of four rows and compacted Vdd.dbf, so that each row after it lies a record
// earlier. A's edit of the third row's note finds its record holding the fourth row and is refused:
// A shows the table again and stands on that row where it now is (the second), in the note's column,
// the grid scrolled sideways as it was.
TEST_F(DistribChangedCopy, ARefusedCellEditStandsOnTheRowItWasOnAndKeepsTheGridScrolled) {
    makeVdd({p1(), p2(), distribRow(2, "3333333333", "30.00"), distribRow(2, "4444444444", "40.00")});
    auto a = openRegister();
    a->resize(520, 400);
    showActive(a.get());
    const twocopies::Copy b = inAnotherCopy([&] { return changeInB(Elsewhere::DeletedAndCompacted); });
    ASSERT_EQ(b.status, 0) << b.shown.join(u'/').toStdString();
    const QStringList stored = held("Vdd");

    const RefusedEdit edit = refusedNoteEdit(ui, *a->cxGrid1, 2);
    ASSERT_GT(edit.scrolled, 0);
    EXPECT_EQ(edit.told, QStringList{TfrmR_Distrib::kRecordChanged});
    EXPECT_EQ(held("Vdd"), stored);
    EXPECT_EQ(shownNumbersAndAmounts(), (QStringList{"2|50.00", "2|30.00", "2|40.00"}));
    EXPECT_EQ(dm->dxMemR_DR.currentRow(), 1);
    EXPECT_EQ(a->cxGrid1->currentColumn(), a->cxGrid1->columnOf("NAZ"));
    EXPECT_EQ(a->cxGrid1->view()->horizontalScrollBar()->value(), edit.scrolled);
}

// After the refusal the keys stay in the grid, on the row where it now is: F2, the note typed and
// Enter store the note in that row's record, as the user meant.
TEST_F(DistribChangedCopy, AfterARefusedCellEditTheKeysStayInTheGrid) {
    makeVdd({p1(), p2(), distribRow(2, "3333333333", "30.00"), distribRow(2, "4444444444", "40.00")});
    auto a = openRegister();
    a->resize(520, 400);
    ASSERT_TRUE(showActive(a.get()));
    const twocopies::Copy b = inAnotherCopy([&] { return changeInB(Elsewhere::DeletedAndCompacted); });
    ASSERT_EQ(b.status, 0) << b.shown.join(u'/').toStdString();

    EXPECT_EQ(typedNoteEdit(ui, *a->cxGrid1, 2, "нова"), QStringList{TfrmR_Distrib::kRecordChanged});
    EXPECT_TRUE(keysInGrid(*a->cxGrid1)) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    ASSERT_EQ(dm->dxMemR_DR.currentRow(), 1);
    ui.clearShown();
    pressKey(Qt::Key_F2);
    typeText("Ще");
    pressKey(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('/').toStdString();
    EXPECT_TRUE(columnsOf("Vdd", "KOKPO, NAZ").contains("3333333333|Ще")) << columnsOf("Vdd", "KOKPO, NAZ").join(' ').toStdString();
    EXPECT_TRUE(keysInGrid(*a->cxGrid1));
}

class OrderTwoCopies : public order_test::OrderEntryTest {
protected:
    // A register of its own with a new order on the payer account.
    std::unique_ptr<TfrmR_Order> newRegister() {
        auto w = std::make_unique<TfrmR_Order>();
        w->FormShow();
        w->acNewExecute();
        w->cxAccountEdit->setText("31420000000001");
        w->cxAccountChange();
        return w;
    }
    QStringList pressSave(TfrmR_Order& w, TfrmOrder& d) {
        ord::setOrderRegister(&w);
        ui.clearShown();
        d.acSave->trigger();
        return ui.texts() << QStringLiteral("№") + w.cxNrgl();
    }
};

// Copies A and B both show order №7 (111 10.00, 222 20.00).
class OrderChangedCopy : public OrderTwoCopies {
protected:
    static twocopies::Copy inAnotherCopy(const std::function<QStringList()>& steps) {
        return twocopies::detail::finish(twocopies::detail::start(false, steps));
    }
    static std::unique_ptr<TfrmR_Order> loadSeven() {
        auto w = std::make_unique<TfrmR_Order>();
        w->FormShow();
        w->cxNrglEdit->setEditText(QStringLiteral("7"));
        w->acExecExecute();
        return w;
    }
    // B's change of №7, in a process of its own: the texts it showed.
    QStringList changeInB(Elsewhere e) {
        auto b = loadSeven();
        ord::setOrderRegister(b.get());
        if (e == Elsewhere::Added) {
            b->cxAccountChange();
            const auto dialog = filledDialog();
            return pressSave(*b, *dialog);
        }
        ui.clearShown();
        dm->dxMemR_OR.setCurrentRow(0);
        ui.answer(true);
        b->acDelete->trigger();
        if (e == Elsewhere::DeletedAndCompacted)
            compactTable(*data, QStringLiteral("Order.dbf"), QStringLiteral("Zorder.Dbf"), QStringLiteral("OrderTmp.Dbf"));
        return ui.texts();
    }
    static QStringList shownRows() {
        const MemTable& ws = dm->dxMemR_OR;
        QStringList out;
        for (int r = 0; r < ws.rowCount(); ++r) {
            QStringList cells;
            for (const char* c : {"RECNO", "NRGL", "KOKPO", "DAGL"})
                cells << ws.value(r, QString::fromLatin1(c)).toString();
            cells << ws.value(r, QStringLiteral("S0")).value<Currency>().toString(2);
            out << cells.join(u'|');
        }
        return out;
    }
    QStringList storedRows() {
        sql::Query q(*data, QStringLiteral("SELECT rowid, NRGL, KOKPO, DAGL, S0 FROM \"Order.dbf\""));
        q.exec();
        QStringList out;
        for (int r = 0; r < q.rowCount(); ++r)
            out << QStringList{q.value(r, 0).toString(), q.value(r, 1).toString().trimmed(), q.value(r, 2).toString(),
                               q.value(r, 3).toDate().toString(Qt::ISODate),
                               Currency::parse(q.value(r, 4).toString()).toString(2)}
                       .join(u'|');
        return out;
    }
};

// A shows №7; B deletes 111 (with or without a compaction after, so that 222 lies in 111's record)
// or adds a row. A's date change goes into the rows Order.dbf holds, and A then shows exactly those
// rows, its total theirs, and says that they had changed since it read them. "Записати" and "Друк"
// through the stale view write no file and print nothing: A shows the rows as they are and says so.
TEST_F(OrderChangedCopy, TheDateTheFileOrThePrintShowsWhatTheTableHolds) {
    enum class Write { Date, File, Print };
    const QString file = folder + QStringLiteral("/fr010326.dbf");
    for (const Elsewhere e : {Elsewhere::Deleted, Elsewhere::DeletedAndCompacted, Elsewhere::Added}) {
        for (const Write w : {Write::Date, Write::File, Write::Print}) {
            SCOPED_TRACE(std::string(elsewhereName(e)) + ", " + std::to_string(int(w)));
            makeOrders({orderRow({{"KOKPO", "111"}, {"S0", order_test::cash("10")}}),
                        orderRow({{"KOKPO", "222"}, {"S0", order_test::cash("20")}})});
            QFile::remove(file);
            auto a = loadSeven();
            ASSERT_EQ(dm->dxMemR_OR.rowCount(), 2);

            const twocopies::Copy b = inAnotherCopy([&] { return changeInB(e); });
            ASSERT_EQ(b.status, 0) << b.shown.join(u'/').toStdString();
            const QStringList before = storedRows();
            ASSERT_EQ(before.size(), e == Elsewhere::Added ? 3 : 1);
            const qsizetype asks = ui.fileAsks().size(), previews = ui.previews().size();

            ord::setOrderRegister(a.get());
            ui.clearShown();
            switch (w) {
            case Write::Date:
                a->cxDaglEdit->setDate(QDate(2026, 3, 4));
                Q_EMIT a->cxDaglEdit->editingFinished();
                break;
            case Write::File:
                a->acEnableAll->trigger();  // a dialog asked for a file would be unscripted, and counted
                a->acSaveVdd->trigger();
                break;
            case Write::Print:
                a->acPrintDistr->trigger();
                break;
            }
            EXPECT_EQ(ui.texts(), QStringList{w == Write::File    ? TfrmR_Order::kRowsChangedNoFile
                                              : w == Write::Print ? TfrmR_Order::kRowsChangedNoPrint
                                                                  : TfrmR_Order::kRowsChangedWritten});
            const QStringList after = storedRows();
            for (const QString& r : after)
                EXPECT_EQ(r.split(u'|')[3], w == Write::Date ? "2026-03-04" : "2026-03-01");
            if (w != Write::Date) {
                EXPECT_EQ(after, before);
            }
            EXPECT_EQ(shownRows(), after);
            EXPECT_EQ(a->cxGrid1->footerText(a->cxGrid1->columnOf("S0")), e == Elsewhere::Added ? "280.75" : "20.00");
            EXPECT_EQ(ui.fileAsks().size(), asks);
            EXPECT_EQ(ui.previews().size(), previews);
            EXPECT_FALSE(QFile::exists(file));
        }
    }
}

// Both copies pressed "Новий" at once and were given №8; each saves the first row of its order at
// the same moment. The first is stored under №8; the second is refused, since №8 is now the other
// copy's order, and its register offers №9: the two orders never merge under one number.
TEST_F(OrderTwoCopies, FirstRowsOfTwoNewOrdersOfOneNumberSavedAtOnceAreNotMerged) {
    makeOrders({orderRow({{"NRGL", "7"}})});
    auto first = newRegister();
    const auto firstDialog = filledDialog();
    auto second = newRegister();
    const auto secondDialog = filledDialog();
    ASSERT_EQ(first->cxNrgl(), "8");
    ASSERT_EQ(second->cxNrgl(), "8");

    const twocopies::AtOnce at = twocopies::saveAtOnce([&] { return pressSave(*first, *firstDialog); },
                                                       [&] { return pressSave(*second, *secondDialog); });
    EXPECT_TRUE(at.raced);
    EXPECT_EQ(at.first.shown, (QStringList{TfrmR_Order::kInserted, "№8"}));
    EXPECT_EQ(at.second.status, 0);
    EXPECT_EQ(at.second.shown, (QStringList{TfrmR_Order::takenElsewhereText("8", "9"), "№9"}));
    EXPECT_EQ(stored("NRGL, S0"), (QStringList{"7|100.5", "8|250.75"}));
}

// As above in the orders register: B deleted the first of four rows of №7 and compacted Order.dbf;
// A's refused edit of the third row's note leaves A on that row where it now is, the grid scrolled
// sideways as it was.
TEST_F(OrderChangedCopy, ARefusedCellEditStandsOnTheRowItWasOnAndKeepsTheGridScrolled) {
    makeOrders({orderRow({{"KOKPO", "111"}}), orderRow({{"KOKPO", "222"}}), orderRow({{"KOKPO", "333"}}),
                orderRow({{"KOKPO", "444"}})});
    auto a = loadSeven();
    a->resize(520, 400);
    showActive(a.get());
    const twocopies::Copy b = inAnotherCopy([&] { return changeInB(Elsewhere::DeletedAndCompacted); });
    ASSERT_EQ(b.status, 0) << b.shown.join(u'/').toStdString();
    const QStringList before = storedRows();
    ASSERT_EQ(before.size(), 3);

    const RefusedEdit edit = refusedNoteEdit(ui, *a->cxGrid1, 2);
    ASSERT_GT(edit.scrolled, 0);
    EXPECT_EQ(edit.told, QStringList{TfrmR_Order::kRecordChanged});
    EXPECT_EQ(storedRows(), before);
    EXPECT_EQ(shownRows(), before);
    EXPECT_EQ(dm->dxMemR_OR.currentRow(), 1);
    EXPECT_EQ(dm->dxMemR_OR.value(1, "KOKPO").toString(), "333");
    EXPECT_EQ(a->cxGrid1->currentColumn(), a->cxGrid1->columnOf("NAZ"));
    EXPECT_EQ(a->cxGrid1->view()->horizontalScrollBar()->value(), edit.scrolled);
}

// As above in the orders register.
TEST_F(OrderChangedCopy, AfterARefusedCellEditTheKeysStayInTheGrid) {
    makeOrders({orderRow({{"KOKPO", "111"}}), orderRow({{"KOKPO", "222"}}), orderRow({{"KOKPO", "333"}}),
                orderRow({{"KOKPO", "444"}})});
    auto a = loadSeven();
    a->resize(520, 400);
    ASSERT_TRUE(showActive(a.get()));
    const twocopies::Copy b = inAnotherCopy([&] { return changeInB(Elsewhere::DeletedAndCompacted); });
    ASSERT_EQ(b.status, 0) << b.shown.join(u'/').toStdString();

    EXPECT_EQ(typedNoteEdit(ui, *a->cxGrid1, 2, "нова"), QStringList{TfrmR_Order::kRecordChanged});
    EXPECT_TRUE(keysInGrid(*a->cxGrid1)) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    ASSERT_EQ(dm->dxMemR_OR.value(dm->dxMemR_OR.currentRow(), "KOKPO").toString(), "333");
    ui.clearShown();
    pressKey(Qt::Key_F2);
    typeText("Ще");
    pressKey(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('/').toStdString();
    EXPECT_TRUE(stored("KOKPO, NAZ").contains("333|Ще")) << stored("KOKPO, NAZ").join(u' ').toStdString();
    EXPECT_TRUE(keysInGrid(*a->cxGrid1));
}

}  // namespace
