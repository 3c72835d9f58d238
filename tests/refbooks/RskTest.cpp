#include "RefFixture.h"

#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clRSK.h"

#include <QFile>
#include <QToolBar>

namespace {

class RskTest : public RefBookTest {
protected:
    void book(const QList<QVariantList>& rs) {
        fill("Rsk", rs);
        load(module->dxMemR_SK, dmsql::qrSelRSK);
    }
    MemTable& sk() { return module->dxMemR_SK; }
    QStringList table() { return rows("SELECT Sk, Nsk, Tag FROM Rsk"); }
    // Types a whole new row into the cache, as the grid would.
    void type(int code, const QString& name) {
        sk().setValue("Sk", code);
        sk().setValue("Nsk", name);
        sk().post();
    }
    // Edits one cell of a row through the grid's cell protocol; true when the value was taken.
    bool editCell(TfrmRSK& w, int row, const QString& field, const QString& text) {
        const int col = w.cxGrid1->columnOf(field);
        sk().setCurrentRow(row);
        EXPECT_TRUE(w.cxGrid1->cells().begin(row, col));
        w.cxGrid1->cells().setText(text);
        return w.cxGrid1->cells().commit();
    }
};

TEST_F(RskTest, AddAndOkStoreANewRowAndKeepTheWindowOpen) {
    book({});
    TfrmRSK w;
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Довідник кодiв коштiв"));
    EXPECT_TRUE(w.ToolBar1->isHidden());

    w.acInsertItem4Click();  // empty book: a new row at once, no check
    ASSERT_EQ(sk().rowCount(), 1);
    EXPECT_EQ(w.currentState(), 50);
    type(1, "Загальний фонд Ї І");
    w.setResult(QDialog::Accepted);
    w.BitBtn2Click();
    EXPECT_EQ(w.result(), QDialog::Rejected);  // stays open
    EXPECT_EQ(table(), QStringList{"1|Загальний фонд Ї І|0"});  // as typed on insert
    EXPECT_EQ(w.currentState(), 0);
    EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::Information, "Information", "Фонд внесено в довідник !"}}));

    // Add stores the last new row before appending the next one.
    w.acInsertItem4Click();
    type(2, "Спеціальний фонд");
    w.acInsertItem4Click();
    EXPECT_EQ(table(), (QStringList{"1|Загальний фонд Ї І|0", "2|Спеціальний фонд|0"}));
    EXPECT_EQ(sk().rowCount(), 3);
    EXPECT_EQ(sk().currentRow(), 2);
    EXPECT_EQ(w.currentState(), 50);

    // OK on a stored row closes, although a new row stays in the cache unstored.
    sk().setCurrentRow(0);
    w.BitBtn2Click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(sk().rowCount(), 3);
}

TEST_F(RskTest, ChecksAndDuplicatesStoreNothing) {
    book({{1, "Загальний", 0}, {7, "Сховок", QVariant()}});
    module->dxMemR_SK.removeCurrent();  // the cache holds a part of the book only
    const struct {
        int code;
        const char* name;
        ia::BoxKind kind;
        const char* message;
        int currentAfter;  // -1: the new row
    } cases[] = {
        {0, "Назва", ia::BoxKind::AppError, "Не вказано код коштів!", -1},
        {5, "   ", ia::BoxKind::AppError, "Не вказано назву фонду!", -1},
        {7, "Дубль", ia::BoxKind::Error, "Фонд раніше вже внесено в довідник !", 0},  // found in the cache
        {1, "Дубль", ia::BoxKind::Error, "Фонд раніше вже внесено в довідник !", -1},  // only in the table
    };
    for (const auto& k : cases) {
        TfrmRSK w;
        w.acInsertItem4Click();
        const int newRow = sk().currentRow();
        type(k.code, QString::fromUtf8(k.name));
        for (int via = 0; via < 2; ++via) {  // Add, then OK
            ui.clearShown();
            sk().setCurrentRow(newRow);
            const int before = sk().rowCount();
            via == 0 ? w.acInsertItem4Click() : w.BitBtn2Click();
            ASSERT_EQ(ui.shown().size(), 1) << k.message;
            EXPECT_EQ(ui.shown()[0].kind, k.kind) << k.message;
            EXPECT_EQ(ui.shown()[0].text, QString::fromUtf8(k.message));
            EXPECT_EQ(sk().rowCount(), before);  // nothing appended
            EXPECT_EQ(sk().currentRow(), k.currentAfter < 0 ? newRow : k.currentAfter) << k.message;
            EXPECT_EQ(w.stateOf(newRow), 50);
            EXPECT_NE(w.result(), QDialog::Accepted);
        }
        EXPECT_EQ(table(), (QStringList{"1|Загальний|0", "7|Сховок|"}));
        sk().setCurrentRow(newRow);
        sk().removeCurrent();
    }
}

TEST_F(RskTest, CellEditsWriteStoredRowsByTheirOldKey) {
    book({{1, "Загальний", 0}, {4, "Без стану", QVariant()}, {9, "Вилучений", 3}});
    TfrmRSK w;
    EXPECT_TRUE(editCell(w, 0, "Sk", "2"));
    EXPECT_TRUE(editCell(w, 0, "Nsk", "Ігровий фонд"));
    EXPECT_TRUE(editCell(w, 1, "Nsk", "Інший"));  // a blank state counts as stored
    EXPECT_EQ(w.updateTemplate()[3], "Nsk=:Nsk");
    EXPECT_EQ(table(), (QStringList{"2|Igrovij фонд|0", "4|Inshij|", "9|Вилучений|3"}).replaceInStrings("Igrovij", "Iгровий").replaceInStrings("Inshij", "Iнший"));
    EXPECT_EQ(sk().value(0, "Nsk").toString(), "Ігровий фонд");  // the cache keeps what was typed
    EXPECT_TRUE(ui.shown().isEmpty());

    // Refused: a check, a key a stored row has (table or cache); nothing changes.
    const struct {
        int row;
        const char* field;
        const char* text;
        const char* message;  // "" for the duplicate (its own error box)
    } refused[] = {
        {0, "Sk", "0", "Не вказано код коштів!"},
        {0, "Nsk", "  ", "Не вказано назву фонду!"},
        {0, "Sk", "4", "Фонд раніше вже внесено в довідник !"},
    };
    for (const auto& k : refused) {
        ui.clearShown();
        EXPECT_FALSE(editCell(w, k.row, k.field, k.text)) << k.text;
        w.cxGrid1->cells().cancel();
        ASSERT_FALSE(ui.shown().isEmpty());
        EXPECT_EQ(ui.shown().last().text, QString::fromUtf8(k.message));
    }
    EXPECT_EQ(table().first(), "2|Iгровий фонд|0");
    EXPECT_EQ(sk().value(0, "Sk").toLongLong(), 2);

    // A key that only the table holds is refused too.
    fill("Rsk", {{2, "Iгровий фонд", 0}, {4, "Iнший", QVariant()}, {6, "Поза кешем", 0}});
    ui.clearShown();
    EXPECT_FALSE(editCell(w, 0, "Sk", "6"));
    w.cxGrid1->cells().cancel();
    EXPECT_EQ(ui.shown().first().text, QString::fromUtf8("Фонд раніше вже внесено в довідник !"));

    // New and deleted rows change only in the cache.
    ui.clearShown();
    EXPECT_TRUE(editCell(w, 2, "Nsk", "Інше"));
    w.acInsertItem4Click();
    EXPECT_TRUE(editCell(w, 3, "Nsk", "Новий"));
    EXPECT_EQ(table().size(), 3);
}

TEST_F(RskTest, DeleteAsksOnlyForStoredRows) {
    book({{1, "Загальний", 0}, {2, "Спеціальний", QVariant()}, {3, "Вилучений", 3}});
    TfrmRSK w;
    w.acInsertItem4Click();               // a new row: ignored without a question
    w.acDeleteItem1Click();
    sk().setCurrentRow(2);                // a deleted row: the same
    w.acDeleteItem1Click();
    EXPECT_TRUE(ui.shown().isEmpty());

    sk().setCurrentRow(0);
    ui.answer(false);
    w.acDeleteItem1Click();
    EXPECT_EQ(w.stateOf(0), 0);
    sk().setCurrentRow(1);                // blank state counts as stored
    ui.answer(true);
    w.acDeleteItem1Click();
    EXPECT_EQ(w.stateOf(1), 3);
    EXPECT_EQ(sk().rowCount(), 4);        // still shown, marked
    EXPECT_EQ(table(), (QStringList{"1|Загальний|0", "3|Вилучений|3"}));
    EXPECT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.shown()[0], (Shown{ia::BoxKind::Warning, "Warning", "Ви бажаєте вилучити запис \n з довідника ?"}));
}

TEST_F(RskTest, AFailingStatementLeavesCacheAndTableEqual) {
    book({{1, "Загальний", 0}});
    TfrmRSK w;
    w.acInsertItem4Click();
    type(5, "Новий");
    QFile::remove(ndiPath("Rsk.dbf"));  // every statement on the book now fails

    w.BitBtn2Click();
    EXPECT_EQ(w.currentState(), 50);
    EXPECT_EQ(sk().text("Nsk"), "Новий");
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);

    EXPECT_FALSE(editCell(w, 0, "Nsk", "Інша назва"));
    w.cxGrid1->cells().cancel();
    EXPECT_EQ(sk().value(0, "Nsk").toString(), "Загальний");

    sk().setCurrentRow(0);
    ui.answer(true);
    EXPECT_FALSE(ia::guarded([&] { w.acDeleteItem1Click(); }));
    EXPECT_EQ(w.stateOf(0), 0);
}

TEST_F(RskTest, PickerConfirmsCancelsAndStaysOnTheRow) {
    book({{1, "Загальний", 0}, {2, "Спеціальний", 0}});
    // Cancel after moving: the field keeps its text, the cache the row moved to.
    ui.onModal([&](QDialog*) {
        sk().setCurrentRow(1);
        return int(QDialog::Rejected);
    });
    PickResult r = SelectRSK("7");
    EXPECT_FALSE(r.Confirmed);
    EXPECT_EQ(r.Code, "7");
    EXPECT_EQ(sk().currentRow(), 1);

    // Opens on the row chosen before, whatever Current is; Enter confirms in pick mode.
    ui.onModal([&](QDialog* d) {
        auto* w = static_cast<TfrmRSK*>(d);
        EXPECT_TRUE(w->isPickMode());
        EXPECT_EQ(sk().currentRow(), 1);
        Q_EMIT w->cxGrid1->picked(1);
        return d->result();
    });
    r = SelectRSK("1");
    EXPECT_TRUE(r.Confirmed);
    EXPECT_EQ(r.Code, "2");

    // In pick mode Add appends a row that cannot be typed into; OK refuses it and stays open.
    ui.onModal([&](QDialog* d) {
        auto* w = static_cast<TfrmRSK*>(d);
        w->acInsertItem4Click();
        EXPECT_FALSE(w->cxGrid1->editCell(sk().currentRow(), 1));
        w->BitBtn2Click();
        EXPECT_NE(w->result(), QDialog::Accepted);
        return d->result();
    });
    r = SelectRSK("1");
    EXPECT_FALSE(r.Confirmed);
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Не вказано код коштів!"));

    // An empty book confirmed gives an empty code.
    book({});
    ui.onModal([](QDialog* d) {
        static_cast<TfrmRSK*>(d)->BitBtn2Click();
        return d->result();
    });
    r = SelectRSK("3");
    EXPECT_TRUE(r.Confirmed);
    EXPECT_EQ(r.Code, "");
}

}  // namespace
