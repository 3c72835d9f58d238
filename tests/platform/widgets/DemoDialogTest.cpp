// An entry window of the kind the program is made of, put together from the shared widgets and
// driven from one test through the scripted interaction: a register, a code with its picker and
// its check on leaving, an amount, a date, a choice and an OK that checks, writes and asks.
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/FocusCheck.h"

#include "WidgetTestSupport.h"

#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>

// Readable failures.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
namespace ia {
static void PrintTo(const ScriptedInteraction::Shown& s, std::ostream* os) {
    *os << "{kind " << int(s.kind) << ", " << s.caption.toStdString() << ", " << s.text.toStdString() << "}";
}
}  // namespace ia

namespace {

using Shown = ia::ScriptedInteraction::Shown;

Currency money(const char* text) { return Currency::parse(QString::fromLatin1(text)); }
QVariant mv(const char* text) { return QVariant::fromValue(money(text)); }

GridColumn column(const QString& field, const QString& caption, GridColumn::Kind kind, int width = 80) {
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.kind = kind;
    c.width = width;
    return c;
}

const QString kAnother = QStringLiteral("Ввести ще один платіж?");

QString unknownCodeText(const QString& code) { return QStringLiteral("Код %1 відсутній у довіднику").arg(code); }

// The reference book of institutions, shown for picking a code.
class CodePickDialog : public QDialog {
public:
    CodePickDialog(MemTable* book, QWidget* parent) : QDialog(parent), grid(new DataGrid(this)) {
        setObjectName(QStringLiteral("CodePickDialog"));
        setWindowTitle(QStringLiteral("Установи"));
        grid->setTable(book);
        grid->setColumns({column("Code", "Код", GridColumn::Text, 50), column("Name", "Назва", GridColumn::Text, 200)});
        grid->setMode(DataGrid::Mode::Pick);
        (new QVBoxLayout(this))->addWidget(grid);
        connect(grid, &DataGrid::picked, this, [this, book](int row) {
            book->setCurrentRow(row);
            accept();
        });
    }

    DataGrid* grid;
};

// Payments of institutions: the register over the entry fields, OK adds one more payment.
class PaymentDialog : public QDialog {
    MemTable* m_payments;
    MemTable* m_book;

public:
    enum { ColCode, ColDate, ColSum, ColKind };

    PaymentDialog(MemTable* payments, MemTable* book)
        : m_payments(payments),
          m_book(book),
          grid(new DataGrid(this)),
          code(new ButtonEdit(this)),
          amount(new MoneyEdit(this)),
          date(new DateEdit(this)),
          kind(new RadioGroup(QStringLiteral("Форма оплати"), this)),
          ok(new QPushButton(QStringLiteral("OK"), this)),
          cancel(new QPushButton(QStringLiteral("Скасувати"), this)) {
        setObjectName(QStringLiteral("PaymentDialog"));
        setWindowTitle(QStringLiteral("Платежі"));

        GridColumn sum = column("Sum", "Сума", GridColumn::Money, 100);
        sum.footerSum = true;
        grid->setTable(payments);
        grid->setColumns({column("Code", "Код", GridColumn::Text), column("Date", "Дата", GridColumn::Date),
                          sum, column("Kind", "Форма", GridColumn::Integer)});
        grid->setMode(DataGrid::Mode::Pick);

        code->setDigitsMask(4);
        kind->setItems({QStringLiteral("Готівка"), QStringLiteral("Безготівкова")});

        auto* fields = new QFormLayout;
        fields->addRow(QStringLiteral("Установа"), code);
        fields->addRow(QStringLiteral("Сума"), amount);
        fields->addRow(QStringLiteral("Дата"), date);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(grid);
        layout->addLayout(fields);
        layout->addWidget(kind);
        layout->addLayout(buttons);

        EnterAsTab::install(this);
        // An empty code is let go here: OK names what is missing.
        FocusCheck::attach(code, [this] {
            return code->text().isEmpty() || knownCode() ? QString() : unknownCodeText(code->text());
        });
        FocusCheck::setExempt(cancel);
        connect(code, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([this] { pickCode(); }); });
        connect(ok, &QPushButton::clicked, this, [this] { acOkExecute(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        setKopecks(true);
    }

    // The amounts setting: whole hryvnias or with kopecks, in the register and in the amount field.
    void setKopecks(bool on) {
        grid->setMoneyFormat(on ? DataGrid::kopecksFormat() : DataGrid::wholeFormat());
        amount->setDecimals(on ? 2 : 0);
    }

    bool acOkExecute() {
        return ia::guarded([this] {
            checkEntry();
            m_payments->append();
            m_payments->setValue("Code", code->text());
            m_payments->setValue("Date", date->date());
            m_payments->setValue("Sum", QVariant::fromValue(amount->value()));
            m_payments->setValue("Kind", kind->itemIndex());
            m_payments->post();
            if (ia::ui().confirmYesNo(kAnother))
                clearEntry();
            else
                accept();
        });
    }

    int activations = 0;

    DataGrid* grid;
    ButtonEdit* code;
    MoneyEdit* amount;
    DateEdit* date;
    RadioGroup* kind;
    QPushButton* ok;
    QPushButton* cancel;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate)
            ++activations;
        return QDialog::event(e);
    }

private:
    bool knownCode() const { return m_book->findRow("Code", {code->text()}) >= 0; }

    // One fault at a time, in the order of the fields.
    void checkEntry() const {
        auto refuse = [](const QString& text) { throw std::runtime_error(text.toStdString()); };
        if (code->text().isEmpty())
            refuse(QStringLiteral("Не вказано установу"));
        if (!knownCode())
            refuse(unknownCodeText(code->text()));
        if (amount->value().isZero())
            refuse(QStringLiteral("Сума платежу не може бути нульовою"));
        if (!date->date().isValid())
            refuse(QStringLiteral("Не вказано дату платежу"));
        if (kind->itemIndex() < 0)
            refuse(QStringLiteral("Не вибрано форму оплати"));
    }

    void pickCode() {
        CodePickDialog picker(m_book, this);
        m_book->locate("Code", {code->text()});  // the picker opens on the code typed so far
        if (ia::ui().runModal(&picker) != QDialog::Accepted)
            return;
        code->setText(m_book->text("Code"));
        // On to the amount as Tab would go, so that its text is selected to be typed over.
        amount->setFocus(Qt::TabFocusReason);
    }

    void clearEntry() {
        code->clear();
        amount->setValue(Currency());
        date->setDate({});
        kind->setItemIndex(-1);
    }
};

class DemoDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        book.setFields({{"Code", MemField::Text, 4}, {"Name", MemField::Text, 40}});
        book.appendRow({"0101", "Управління освіти"});
        book.appendRow({"0102", "Лікарня №2"});
        book.appendRow({"0103", "Школа №5"});
        book.first();
        payments.setFields({{"Code", MemField::Text, 4},
                            {"Date", MemField::Date},
                            {"Sum", MemField::Money, 0, 2},
                            {"Kind", MemField::Integer}});
        payments.appendRow({"0101", QDate(2024, 3, 1), mv("100"), 0});
        payments.appendRow({"0103", QDate(2024, 3, 4), mv("250.50"), 1});
        payments.first();
    }

    void TearDown() override { settle(); }  // no field check left queued for the next test

    // The picker as the user works it: one row down from where it opened, Enter.
    void pickNextRow() {
        ui.onModal("CodePickDialog", [](QDialog* d) {
            auto* grid = d->findChild<DataGrid*>();
            EXPECT_EQ(grid->mode(), DataGrid::Mode::Pick);
            press(grid->view(), Qt::Key_Down);
            press(grid->view(), Qt::Key_Return);
            return d->result();
        });
    }

    ia::ScriptedInteraction ui;
    MemTable book;
    MemTable payments;
};

}  // namespace

TEST_F(DemoDialogTest, EntryFromTheKeyboardWithPickerRefusalAndQuestion) {
    pickNextRow();
    PaymentDialog dlg(&payments, &book);
    ui.onModal([&](QDialog* d) {
        EXPECT_EQ(d, &dlg);
        EXPECT_TRUE(activate(d));
        dlg.code->setFocus(Qt::OtherFocusReason);
        settle();

        // An unknown code: one box, and the user is back in the field with the code selected.
        type(dlg.code, "999");
        pressEnter(dlg.code);
        settle();
        EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::Error, "Error", unknownCodeText("999")}}));
        EXPECT_TRUE(dlg.code->hasFocus());
        EXPECT_EQ(dlg.code->selectedText(), "999");

        // "…" opens the book on the first row (999 is not in it); the user takes the next one.
        const int activationsBefore = dlg.activations;
        dlg.code->button()->click();
        EXPECT_EQ(dlg.code->text(), "0102");
        EXPECT_EQ(dlg.activations, activationsBefore + 1);  // the window below is active again
        settle();
        EXPECT_TRUE(dlg.amount->hasFocus());
        EXPECT_EQ(ui.shown().size(), 1);  // the picked code passes the check

        type(dlg.amount, "1235.06");
        pressEnter(dlg.amount);
        EXPECT_TRUE(dlg.date->hasFocus());
        type(dlg.date, "15032024");
        pressEnter(dlg.date);
        settle();
        EXPECT_EQ(ui.shown().size(), 1);
        dlg.kind->button(1)->click();

        ui.answer(false);  // no further payment: the window closes
        dlg.ok->click();
        return d->result();
    });

    EXPECT_EQ(ia::ui().runModal(&dlg), QDialog::Accepted);
    EXPECT_TRUE(ui.scriptDone());
    EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::Error, "Error", unknownCodeText("999")},
                                        {ia::BoxKind::Confirm, "Confirm", kAnother}}));

    ASSERT_EQ(payments.rowCount(), 3);
    EXPECT_EQ(payments.currentRow(), 2);
    EXPECT_EQ(payments.text("Code"), "0102");
    EXPECT_EQ(payments.date("Date"), QDate(2024, 3, 15));
    EXPECT_EQ(payments.money("Sum"), money("1235.06"));
    EXPECT_EQ(payments.integer("Kind"), 1);
    EXPECT_EQ(payments.state(), MemTable::State::Browse);
    EXPECT_EQ(dlg.grid->view()->currentIndex().row(), dlg.grid->shownRowOf(2));  // the register follows

    EXPECT_EQ(dlg.grid->cellText(dlg.grid->shownRowOf(2), PaymentDialog::ColSum), "1 235.06");
    EXPECT_EQ(dlg.grid->footerText(PaymentDialog::ColSum), "1 585.56");
    dlg.setKopecks(false);
    EXPECT_EQ(dlg.grid->cellText(dlg.grid->shownRowOf(2), PaymentDialog::ColSum), "1 235");
    EXPECT_EQ(dlg.grid->footerText(PaymentDialog::ColSum), "1 586");
    EXPECT_EQ(dlg.amount->decimals(), 0);
}

TEST_F(DemoDialogTest, OkNamesOneFaultAtATimeInTheOrderOfTheFields) {
    // The window is built but never shown: its OK is called as the button would call it.
    PaymentDialog dlg(&payments, &book);
    struct Step {
        std::function<void()> fix;  // what the user puts right before pressing OK again
        QString refusal;
    };
    const Step steps[] = {
        {[] {}, "Не вказано установу."},
        {[&] { dlg.code->setText("77"); }, unknownCodeText("77") + "."},
        {[&] { dlg.code->setText("0103"); }, "Сума платежу не може бути нульовою."},
        {[&] { dlg.amount->setText("0.004"); }, "Сума платежу не може бути нульовою."},  // rounds to nothing
        {[&] { dlg.amount->setText("12.5"); }, "Не вказано дату платежу."},
        {[&] { dlg.date->setDate(QDate(2024, 4, 1)); }, "Не вибрано форму оплати."},
    };
    for (const Step& s : steps) {
        s.fix();
        ui.clearShown();
        EXPECT_FALSE(dlg.acOkExecute());
        EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::AppError, ia::applicationTitle(), s.refusal}}));
        EXPECT_EQ(payments.rowCount(), 2);
        EXPECT_EQ(payments.state(), MemTable::State::Browse);
    }
    EXPECT_FALSE(ia::applicationTitle().isEmpty());

    // All put right: the payment is written, and Yes clears the fields for the next one.
    dlg.kind->setItemIndex(0);
    ui.clearShown();
    ui.answer(true);
    EXPECT_TRUE(dlg.acOkExecute());
    EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::Confirm, "Confirm", kAnother}}));
    ASSERT_EQ(payments.rowCount(), 3);
    EXPECT_EQ(payments.value(2, "Code").toString(), "0103");
    EXPECT_EQ(payments.value(2, "Sum").value<Currency>(), money("12.50"));
    EXPECT_EQ(payments.value(2, "Date").toDate(), QDate(2024, 4, 1));
    EXPECT_EQ(payments.value(2, "Kind").toLongLong(), 0);
    EXPECT_EQ(dlg.grid->footerText(PaymentDialog::ColSum), "363.00");
    EXPECT_EQ(dlg.code->text(), "");
    EXPECT_TRUE(dlg.amount->value().isZero());
    EXPECT_TRUE(dlg.date->isEmpty());
    EXPECT_EQ(dlg.kind->itemIndex(), -1);
    EXPECT_EQ(dlg.result(), 0);  // still open for the next payment
}

TEST_F(DemoDialogTest, UnscriptedQuestionFailsTheTestWithItsText) {
    PaymentDialog dlg(&payments, &book);
    ui.onModal([&](QDialog*) {
        dlg.code->setText("0101");
        dlg.amount->setValue(money("5"));
        dlg.date->setDate(QDate(2024, 5, 2));
        dlg.kind->setItemIndex(1);
        dlg.acOkExecute();  // nobody scripted the answer
        ADD_FAILURE() << "the question went unanswered without a failure";
        return int(QDialog::Accepted);
    });
    EXPECT_THROW(ia::ui().runModal(&dlg), ia::ScriptError);
    EXPECT_EQ(ui.unscripted(), QStringList{"unscripted question: " + kAnother});
    EXPECT_EQ(ui.shown().last(), (Shown{ia::BoxKind::Confirm, "Confirm", kAnother}));
    EXPECT_EQ(payments.rowCount(), 3);  // written before the question came
    EXPECT_NE(dlg.result(), QDialog::Accepted);
}
