/*
 * Builds and drives the common part of the estimate entry dialogs, and holds the small lookup
 * helpers they use. prepareAndRun fills the fields from the budget and settings, or from the
 * current row of the working set, and then opens the dialog. Leaving a code field looks the code
 * up in one of the in-memory books of dm, and the names, the level and the stored VZL are then
 * read from that book's current row, so these row positions are state shared by the fill, the
 * checks and the save. A department's network has to be in dxMemR_FPO before a spending unit can
 * be checked. A save repeats the lookups under a lock, posts the row into m_data and hands it to
 * the writer.
 */
#include "estimates/CodeEntryBase.h"

#include "app/Maintenance.h"
#include "data/CodeDisplay.h"
#include "data/Helpers.h"
#include "data/SaveSection.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/YearTableRows.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/text/Currency.h"
#include "platform/widgets/NamePanel.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/EntryButtons.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"
#include "platform/widgets/StatusHints.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <optional>

const QString TfrmCodeEntryBase::kBadFile = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");

namespace {

const QString kKopecks = QStringLiteral("коп.");

using est::locateCode;

QString nameOf(const MemTable& book) { return est::bookName(book); }

// The working set and the programme books use the same column names, so fillFromRow reads the
// row's code and looks it up in the book with this one result.
QString programmeColumn(bool kfk) { return kfk ? QStringLiteral("KFK") : QStringLiteral("KPK"); }

}  // namespace

namespace est {

// The message is kept twice: as a std::string for handlers that know only std::exception and
// what(), and as the QString itself for those that want the text without converting it back.
EntryFillError::EntryFillError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

QString kvkNameOf(bool byProgramme, const QVariant& kvk) {
    // A NULL or non-numeric KVK becomes 0 here and is then searched for as 0; no separate test is
    // made for it.
    const qint64 k = kvk.toLongLong();
    if (byProgramme) {
        MemTable& zpp = dm->dxMemR_ZPP;
        if (zpp.fieldIndex(QStringLiteral("KPK")) < 0)
            return {};
        // The KVK is the leading part of a programme code, so KVK 61 is looked up as KPK 61 *
        // 10000 = 610000. The name is read by the row number found, without relying on the book's
        // current row.
        const int row = zpp.findRow(QStringLiteral("KPK"), {k * 10000});
        return row < 0 ? QString() : FixUkrLetters(zpp.value(row, QStringLiteral("Namek")).toString());
    }
    // A filled NaVk of the budget is returned whatever `kvk` is; the number matters only for the
    // local book below.
    const QString naVk = ShownBookName(QStringLiteral("Budget.dbf"), QStringLiteral("NaVk"), dm->budgetText(QStringLiteral("NaVk")));
    if (!naVk.isEmpty())
        return naVk;
    // The local book may be empty or lack its columns when nothing was loaded into it, so both are
    // tested before the search; the result is then an empty name, not an error.
    const MemTable& local = dm->qrSelKVK_MB;
    if (local.rowCount() == 0 || local.fieldIndex(QStringLiteral("Kvk")) < 0)
        return {};
    const int row = local.findRow(QStringLiteral("Kvk"), {k});
    return row < 0 ? QString() : FixUkrLetters(local.value(row, QStringLiteral("Namek")).toString());
}

MoneyEdit* amountEdit(const char* name, bool editable) {
    // SumK is compared as a whole text: only exactly "коп." switches kopecks on, and every other
    // value means whole amounts.
    const bool kop = settings().SumK == kKopecks;
    auto* m = new MoneyEdit;
    m->setObjectName(QString::fromLatin1(name));
    m->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Three cases: an editable field takes 2 decimals with kopecks and 0 without, while a
    // read-only one is set to 2 either way. A total under whole amounts thus has two decimals in
    // its setting, though the display format below shows none.
    m->setDecimals(editable && kop ? 2 : editable ? 0 : 2);
    m->setDisplayFormat(kop ? QStringLiteral(",0.00;-,0.00") : QStringLiteral(",0;-,0"));
    m->setValue(Currency());
    if (!editable) {
        m->setReadOnly(true);
        // Without focus a total is skipped by Tab and by mouse clicks, so entry moves only through
        // the fields that can be typed in.
        m->setFocusPolicy(Qt::NoFocus);
    }
    return m;
}

QLabel* namePanel(const char* name, int minWidth) {
    auto* l = new NamePanel(nullptr, minWidth);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

ButtonEdit* codeField(const char* name, int digits) {
    auto* e = new ButtonEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setDigitsMask(digits);
    return e;
}

// Blanks at the ends are dropped, but the rest must be a whole decimal number: " 12 " gives 12 and
// "007" gives 7, while "", "12a" and "1 2" give NULL. NULL rather than 0 matters because 0 is a
// real stored value, that of the programme code of the other budget kind.
QVariant codeNumber(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant();
}

// This moves the book's current row, and callers depend on it: they read the name straight
// afterwards with bookName. The NULL and missing-column tests come first, so in those cases the
// position is left alone.
bool locateCode(MemTable& book, const QString& column, const QVariant& code) {
    if (code.isNull() || book.fieldIndex(column) < 0)
        return false;
    return book.locate(column, {code});
}

// The answer belongs to whatever row the book stands on now, so the lookup must come directly
// before it or nothing in between may move the book.
QString bookName(const MemTable& book) {
    if (book.currentRow() < 0 || book.fieldIndex(QStringLiteral("Namek")) < 0)
        return {};
    return FixUkrLetters(book.text(QStringLiteral("Namek")));
}

}  // namespace est

// The working set is held by reference, so it must outlive the dialog. The constructor only makes
// and wires the common controls; the derived class still has to call layOut, and the fields stay
// unfilled until prepare runs.
TfrmCodeEntryBase::TfrmCodeEntryBase(MemTable& data, int mode, const Options& options, QWidget* parent)
    : QDialog(parent), m_data(data), m_mode(mode), m_byKfk(options.byKfk), m_options(options) {
    buildCommon();
}

TfrmCodeEntryBase::~TfrmCodeEntryBase() = default;

QLabel* TfrmCodeEntryBase::panel(const char* name, int minWidth) { return est::namePanel(name, minWidth); }

MoneyEdit* TfrmCodeEntryBase::moneyEdit(const char* name, bool editable) { return est::amountEdit(name, editable); }

// Runs inside the base constructor, when the derived class's overrides are not in place yet. It
// therefore calls none of the hooks directly and only connects lambdas that reach them later, once
// the object is complete.
void TfrmCodeEntryBase::buildCommon() {
    cxkvk = panel("cxkvk", 50);
    Panel8 = panel("Panel8", 300);
    cxBudget = panel("cxBudget", 90);
    Panel2 = panel("Panel2", 240);
    Panel3 = panel("Panel3", 240);
    cxNob = panel("cxNob", 240);
    cxNob->setToolTip(QStringLiteral("Назва району/області"));
    Panel4 = panel("Panel4", 240);
    laKpk = new QLabel(QStringLiteral("КПК"));
    laKfk = new QLabel(QStringLiteral("КФК"));

    cxKpk = est::codeField("cxKpk", 7);
    cxKfk = est::codeField("cxKfk", 6);
    cxUzl = est::codeField("cxUzl", 2);
    cxKpol = est::codeField("cxKpol", 5);
    cxKekv = est::codeField("cxKekv", 4);
    cxSrk = new QLineEdit;
    cxSrk->setObjectName(QStringLiteral("cxSrk"));
    cxSrk->setReadOnly(true);
    // The level can be clicked into, for instance to copy it, but Tab passes it by. Its text comes
    // from the network row and is never typed.
    cxSrk->setFocusPolicy(Qt::ClickFocus);
    // The row's department and budget are stored as their panels show them (the unit's level, a
    // read-only field, counts as shown already).
    markStoredDisplay({cxkvk, cxBudget});

    // The code of the other kind of budget is stored as 0.
    (m_byKfk ? cxKpk : cxKfk)->setText(QStringLiteral("0"));
    laKfk->setVisible(m_byKfk);
    cxKfk->setVisible(m_byKfk);
    cxKfk->setEnabled(m_byKfk);
    laKpk->setVisible(!m_byKfk);
    cxKpk->setVisible(!m_byKfk);

    const EntryButtons entry = makeEntryButtons(this, QStringLiteral("&Зберегти"));
    bSave = entry.bSave;
    bCut = entry.bCut;
    bCancel = entry.bCancel;
    acSave = entry.acSave;
    acClear = entry.acClear;
    buttonRow = entry.row;
    bCancel->setToolTip(QStringLiteral("Залишити форму"));
    // F4 moves no focus: the field it is pressed in is not left, and the save takes it as typed.
    connect(acSave, &QAction::triggered, this, [this] { acSaveExecute(); });
    connect(bSave, &QPushButton::clicked, this, [this] { acSaveExecute(); });
    // The clear is a hook of the derived dialog, so an exception from it is caught here and shown.
    // acSaveExecute needs no such wrapper above, since it guards its lock, its store and its own
    // call of the clear inside.
    connect(acClear, &QAction::triggered, this, [this] { ia::guarded([this] { acClearExecute(); }); });
    connect(bCut, &QPushButton::clicked, this, [this] { ia::guarded([this] { acClearExecute(); }); });

    // Binds a picker button to a member function pointer. The handlers are pure virtual here, and
    // the call through the pointer finds the derived override at the moment of the click.
    const auto picker = [this](ButtonEdit* field, void (TfrmCodeEntryBase::*click)()) {
        connect(field, &ButtonEdit::buttonClicked, this, [this, click] {
            if (m_options.guardedPickers)
                ia::guarded([this, click] { (this->*click)(); });
            else
                (this->*click)();
        });
    };
    picker(cxKpk, &TfrmCodeEntryBase::cxKpkButtonClick);
    picker(cxKfk, &TfrmCodeEntryBase::cxKfkButtonClick);
    picker(cxUzl, &TfrmCodeEntryBase::cxUzlButtonClick);
    picker(cxKpol, &TfrmCodeEntryBase::cxKpolButtonClick);
    picker(cxKekv, &TfrmCodeEntryBase::cxKekvButtonClick);

    // Every code field gets its exit check as a function that returns the refusal text. The checks
    // also rewrite the field and refresh the names beside it, so leaving a field has effects even
    // when its text was not changed.
    FocusCheck::attach(cxKpk, [this] { return cxKpkExit(); });
    FocusCheck::attach(cxKfk, [this] { return cxKfkExit(); });
    FocusCheck::attach(cxUzl, [this] { return cxUzlExit(); });
    FocusCheck::attach(cxKpol, [this] { return cxKpolExit(); });
    FocusCheck::attach(cxKekv, [this] { return cxKekvExit(); });

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
}

// Uses four grid rows, so a call with `row` 0 fills rows 0 to 3 and returns 4. Columns 0 to 2 hold
// the labels and fields, and the name panels start at column 3; with a `nameSpan` of 3 they cover
// columns 3 to 5. The level field stays in column 3 alone.
int TfrmCodeEntryBase::addCodeRows(QGridLayout* g, int row, int nameSpan) {
    // The programme code's label and field for both budget kinds share the place; only one is shown.
    g->addWidget(laKpk, row, 0);
    g->addWidget(cxKpk, row, 1);
    g->addWidget(laKfk, row, 0);
    g->addWidget(cxKfk, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Назва")), row, 2);
    g->addWidget(Panel3, row, 3, 1, nameSpan);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("Код ГУТОРВ")), row, 0);
    g->addWidget(cxUzl, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Назва")), row, 2);
    g->addWidget(cxNob, row, 3, 1, nameSpan);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("Код одерж. (КПОЛ)")), row, 0);
    g->addWidget(cxKpol, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Рівень розпорядника")), row, 2);
    g->addWidget(cxSrk, row, 3);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("КЕКВ")), row, 0);
    g->addWidget(cxKekv, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Назва")), row, 2);
    g->addWidget(Panel4, row, 3, 1, nameSpan);
    return row + 1;
}

// To be called once by the derived dialog, after its `body` and `totals` are built. The controls
// were made without a parent, and putting them into the layout of this window is what makes them
// its children and hands it their ownership.
void TfrmCodeEntryBase::layOut(QWidget* body, QWidget* totals) {
    auto* head = new QGroupBox(m_options.headTitle);
    auto* hl = new QHBoxLayout(head);
    hl->addWidget(new QLabel(QStringLiteral("КВК")));
    hl->addWidget(cxkvk);
    hl->addWidget(Panel8, 1);

    auto* main = new QVBoxLayout(this);
    main->addWidget(head);
    main->addWidget(body);
    main->addWidget(totals);
    main->addLayout(buttonRow);
    main->addWidget(StatusBar1);
    // The window keeps the size its contents ask for and cannot be resized by the user; it follows
    // by itself when the contents need more or less room.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Both helpers work on the whole window, so they are attached last, when the fields have
    // already become children of the dialog.
    StatusHints::attach(this, StatusBar1);
    EnterAsTab::install(this);
}

ButtonEdit* TfrmCodeEntryBase::programmeField() const { return m_byKfk ? cxKfk : cxKpk; }

// The caller makes the six edits and keeps its pointers to them, while the group box becomes their
// parent. Only the two programme labels are returned, through the reference parameters, which are
// overwritten whatever they held before.
QGroupBox* TfrmCodeEntryBase::fundTotalsBox(MoneyEdit* kvkG, MoneyEdit* kvkS, MoneyEdit* kpkG, MoneyEdit* kpkS,
                                            MoneyEdit* kpolG, MoneyEdit* kpolS, QLabel*& laKpkG,
                                            QLabel*& laKpkS) const {
    auto* totalsBox = new QGroupBox(QStringLiteral("Всього (підсумкові дані)"));
    auto* tg = new QGridLayout(totalsBox);
    laKpkG = new QLabel(m_byKfk ? QStringLiteral("ЗФ по КФК") : QStringLiteral("ЗФ по КПК"));
    laKpkS = new QLabel(m_byKfk ? QStringLiteral("СФ по КФК") : QStringLiteral("СФ по КПК"));
    tg->addWidget(new QLabel(QStringLiteral("ЗФ по КВК")), 0, 0);
    tg->addWidget(kvkG, 0, 1);
    tg->addWidget(laKpkG, 0, 2);
    tg->addWidget(kpkG, 0, 3);
    tg->addWidget(new QLabel(QStringLiteral("ЗФ по КПОЛ")), 0, 4);
    tg->addWidget(kpolG, 0, 5);
    tg->addWidget(new QLabel(QStringLiteral("СФ по КВК")), 1, 0);
    tg->addWidget(kvkS, 1, 1);
    tg->addWidget(laKpkS, 1, 2);
    tg->addWidget(kpkS, 1, 3);
    tg->addWidget(new QLabel(QStringLiteral("СФ по КПОЛ")), 1, 4);
    tg->addWidget(kpolS, 1, 5);
    return totalsBox;
}

MemTable& TfrmCodeEntryBase::kpkBook() const { return dm->dxMemR_ZPP; }

// Only the KPK side goes through the virtual kpkBook, so a derived dialog can put another book
// there and the fill, the exit check and the recheck all follow it. The KFK book is fixed.
MemTable& TfrmCodeEntryBase::programmeBook() const { return m_byKfk ? dm->dxMemR_ZPF : kpkBook(); }

QVariant TfrmCodeEntryBase::number(const QString& text) { return est::codeNumber(text); }

// Drops inner blanks as well, which trimmed() would keep: "12 345" becomes "12345", whereas
// number() on the text with the blank inside would give NULL.
QString TfrmCodeEntryBase::withoutBlanks(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

// NULL turns into 0 in toLongLong, so the isNull comparison is what tells them apart: NULL against
// 0 differs, NULL against NULL and 5 against 5 do not.
bool TfrmCodeEntryBase::keyDiffers(const QVariant& field, const QVariant& old) {
    return field.isNull() != old.isNull() || field.toLongLong() != old.toLongLong();
}

QVariant TfrmCodeEntryBase::budgetKvk() { return dm->budgetValue(QStringLiteral("KVK")); }

// --- network ----------------------------------------------------------------------------------

bool TfrmCodeEntryBase::loadNetwork(const QString& uzl) {
    // The failure ends here as a message and a false result, so the callers can go on without a
    // network. Where a failure has to stop the fill, SelFpo is called directly instead.
    try {
        dm->SelFpo(number(uzl));
        return true;
    } catch (const std::exception&) {
        ia::ui().message(kBadFile);
        return false;
    }
}

// first() puts the network on its first row even when there are several. With one unit that row is
// the right one for the level, and store can take its VZL from it. With none or several,
// `emptyWhenSeveral` decides whether the old level and code are cleared or left alone.
void TfrmCodeEntryBase::takeSingleUnit(bool emptyWhenSeveral) {
    MemTable& fpo = dm->dxMemR_FPO;
    fpo.first();
    if (fpo.rowCount() == 1) {
        cxSrk->setText(fpo.text(QStringLiteral("Srk")));
        cxKpol->setText(fpo.text(QStringLiteral("Kpol")));
    } else if (emptyWhenSeveral) {
        cxSrk->clear();
        cxKpol->clear();
    }
}

// --- filling ----------------------------------------------------------------------------------

void TfrmCodeEntryBase::prepare() {
    // The mode is asked through the virtual adding() and editing(), so a derived dialog that
    // redefines them changes the fill and the save together.
    if (adding()) {
        prefill();
    } else if (editing()) {
        // The image is taken before any field is filled, and store later passes it to the writer
        // as the row the user was shown. Without a current row it stays empty, and fillFromRow
        // then throws at its first test.
        m_read = m_data.currentRow() >= 0 ? est::rowAsRead(m_data, m_data.currentRow()) : RowImage();
        fillFromRow();
    }
}

void TfrmCodeEntryBase::prepareAndRun() {
    if (!ia::guarded([this] { prepare(); }))
        return;
    ia::ui().runModal(this);
}

void TfrmCodeEntryBase::prefill() {
    dm->dxMemR_ZPK.first();
    programmeBook().first();
    prefillHead();
    cxkvk->setText(dm->budgetText(QStringLiteral("KVK")));
    Panel8->setText(kvkName(budgetKvk()));
    cxBudget->setText(dm->budgetText(QStringLiteral("Code")));
    Panel2->setText(dm->budgetText(QStringLiteral("Name")));

    // Tells prefillTotals whether the department has exactly one spending unit. It stays false
    // outside a region or district, when the network could not be loaded, and when it holds no
    // unit or several.
    bool single = false;
    const QString riv = settings().cxRiv;
    if (riv == QLatin1String("2") || riv == QLatin1String("3")) {
        const QString uzl = vzlRegion(settings().cxObl);
        cxUzl->setText(uzl);
        cxNob->setText(locateCode(dm->dxMemR_Uzl, QStringLiteral("Uzl"), number(uzl)) ? nameOf(dm->dxMemR_Uzl)
                                                                                        : QString());
        // The two ways differ only in failure. Here an exception of SelFpo leaves prefill and
        // prepare, and prepareAndRun does not open the dialog; in the other branch loadNetwork
        // shows the message and the fill goes on without a unit.
        if (m_options.networkMustLoad) {
            dm->SelFpo(number(uzl));
            takeSingleUnit(false);
            single = dm->dxMemR_FPO.rowCount() == 1;
        } else if (loadNetwork(uzl)) {
            takeSingleUnit(false);
            single = dm->dxMemR_FPO.rowCount() == 1;
        }
    }
    // A total that cannot be read is shown and the dialog opens all the same: nothing stored is at
    // stake in a new row.
    ia::guarded([&] { prefillTotals(single); });
}

void TfrmCodeEntryBase::fillFromRow() {
    const MemTable& row = m_data;
    if (row.currentRow() < 0)
        throw est::EntryFillError(QStringLiteral("Відсутній запис для редагування!"));
    // The loaded key is kept apart from the fields, because the user may change any of them;
    // keyChanged compares the two later.
    m_oldKpol = row.value(QStringLiteral("KPOL"));
    m_oldKpk = row.value(QStringLiteral("KPK"));
    m_oldKfk = row.value(QStringLiteral("KFK"));
    m_oldKekv = row.value(QStringLiteral("KEKV"));
    m_oldSk = row.value(QStringLiteral("SK"));

    // Every code of the row must be found in its book: the names beside them, and the network row
    // whose department code the save stores, are taken from the row found.
    if (!locateCode(dm->dxMemR_ZPK, QStringLiteral("KEKV"), m_oldKekv))
        throw est::EntryFillError(QStringLiteral("Введений КЕКВ відсутній в довіднику!"));
    const QString progColumn = programmeColumn(m_byKfk);
    if (!locateCode(programmeBook(), progColumn, row.value(progColumn)))
        throw est::EntryFillError(m_byKfk ? QStringLiteral("Введений КФК відсутній в довіднику!")
                                          : QStringLiteral("Введений КПК відсутній в довіднику!"));
    programmeField()->setText(programmeCodeText(row.value(progColumn), m_byKfk));
    Panel3->setText(nameOf(programmeBook()));

    // The economic code's book was placed at the top and its name is read only near the end, for
    // Panel4. An override of fillHead must therefore not move dxMemR_ZPK, or another code's name
    // would be shown.
    fillHead(row);
    cxkvk->setText(row.text(QStringLiteral("KVK")));
    Panel8->setText(kvkName(row.value(QStringLiteral("KVK"))));
    cxBudget->setText(row.text(QStringLiteral("BUDGET")));
    Panel2->setText(dm->budgetText(QStringLiteral("Name")));

    const QString uzl = row.text(QStringLiteral("UZL"));
    cxUzl->setText(uzl);
    if (!locateCode(dm->dxMemR_Uzl, QStringLiteral("Uzl"), number(uzl)))
        throw est::EntryFillError(QStringLiteral("Код ГУТОРВ відсутній в довіднику!"));
    cxNob->setText(nameOf(dm->dxMemR_Uzl));
    // The order is fixed: the network of this department has to be loaded before the spending unit
    // is looked up, since dxMemR_FPO may still hold another department's units. SelFpo is called
    // bare, so a failed load stops the fill.
    dm->SelFpo(number(uzl));
    if (!locateCode(dm->dxMemR_FPO, QStringLiteral("Kpol"), m_oldKpol))
        throw est::EntryFillError(
            QStringLiteral("Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !"));
    cxKpol->setText(row.text(QStringLiteral("KPOL")));
    cxSrk->setText(row.text(QStringLiteral("SRK")));
    cxKekv->setText(row.text(QStringLiteral("KEKV")));
    Panel4->setText(nameOf(dm->dxMemR_ZPK));

    // Runs last, so the hook finds the code fields set and the books standing on the rows of this
    // record.
    fillRest(row);
}

// --- leaving the code fields --------------------------------------------------------------------

QString TfrmCodeEntryBase::checkProgramme(ButtonEdit* field) {
    // The trimmed text is written back before the tests, so it stays in the field even when the
    // code is refused.
    field->setText(field->text().trimmed());
    // The kind comes from the field being checked, not from m_byKfk, so the message, the column
    // and the book always belong to the same field.
    const bool kfk = field == cxKfk;
    if (field->text().isEmpty())
        return kfk ? QStringLiteral("Відсутній КФК!") : QStringLiteral("Відсутній КПК!");
    MemTable& book = kfk ? dm->dxMemR_ZPF : kpkBook();
    if (const QString fault = dm->checkInBook(book, programmeColumn(kfk), number(field->text()),
                                              kfk ? QStringLiteral("Введений КФК відсутній в довіднику!")
                                                  : QStringLiteral("Введений КПК відсутній в довіднику!"));
        !fault.isEmpty())
        return fault;
    // Reached only for a code found in its book. The name is set first, then the derived dialog
    // brings its totals up to date; a refused code changes neither.
    Panel3->setText(nameOf(book));
    programmeLeft();
    return {};
}

QString TfrmCodeEntryBase::cxKpkExit() { return checkProgramme(cxKpk); }

QString TfrmCodeEntryBase::cxKfkExit() { return checkProgramme(cxKfk); }

// A spending unit belongs to one department, so a new department brings a new network. If it has
// one unit, that unit is filled in; otherwise the level and unit are cleared, so that a unit of
// the former department is not left standing, and the user picks one. No totals hook is called
// here.
QString TfrmCodeEntryBase::cxUzlExit() {
    cxUzl->setText(cxUzl->text().trimmed());
    if (cxUzl->text().isEmpty())
        return QStringLiteral("Відсутній код ГУТОРВ");
    if (const QString fault = dm->checkInBook(dm->dxMemR_Uzl, QStringLiteral("Uzl"), number(cxUzl->text()),
                                              QStringLiteral("Код ГУТОРВ відсутній в довіднику!"));
        !fault.isEmpty())
        return fault;
    cxNob->setText(nameOf(dm->dxMemR_Uzl));
    // A network that cannot be read leaves the level and the spending unit as they were; the user
    // may go on.
    if (loadNetwork(cxUzl->text()))
        takeSingleUnit(true);
    return {};
}

// The unit is looked up only among the units loaded for the current department, so a code that
// exists elsewhere is refused. The lookup leaves the network on the unit's row, from which the
// level is taken here and the VZL in store.
QString TfrmCodeEntryBase::cxKpolExit() {
    cxKpol->setText(withoutBlanks(cxKpol->text()));
    if (cxKpol->text().isEmpty())
        return QStringLiteral("Відсутній код одержувача(КПОЛ)!");
    if (const QString fault =
            dm->checkInBook(dm->dxMemR_FPO, QStringLiteral("Kpol"), number(cxKpol->text()),
                            QStringLiteral("Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !"));
        !fault.isEmpty())
        return fault;
    cxSrk->setText(dm->dxMemR_FPO.text(QStringLiteral("Srk")));
    unitLeft();
    return {};
}

// Unlike the programme and the unit, the economic code calls no totals hook; only the name beside
// it is refreshed.
QString TfrmCodeEntryBase::cxKekvExit() {
    cxKekv->setText(cxKekv->text().trimmed());
    if (cxKekv->text().isEmpty())
        return QStringLiteral("Відсутній КЕКВ!");
    if (const QString fault = dm->checkInBook(dm->dxMemR_ZPK, QStringLiteral("KEKV"), number(cxKekv->text()),
                                              QStringLiteral("Введений КЕКВ відсутній в довіднику!"));
        !fault.isEmpty())
        return fault;
    Panel4->setText(nameOf(dm->dxMemR_ZPK));
    return {};
}

// --- the check before a save ------------------------------------------------------------------

bool TfrmCodeEntryBase::keyChanged() const {
    // Each text is turned into a number the same way store does it, so "007" equals a stored 7. In
    // a KFK budget the hidden cxKpk holds "0", which matches a stored KPK of 0 and does not count
    // as a change. SK is not compared here; a derived dialog for which it matters has to override
    // this.
    return keyDiffers(number(withoutBlanks(cxKpol->text())), m_oldKpol) ||
           keyDiffers(number(cxKpk->text()), m_oldKpk) || keyDiffers(number(cxKfk->text()), m_oldKfk) ||
           keyDiffers(number(cxKekv->text()), m_oldKekv);
}

// --- save -------------------------------------------------------------------------------------

std::vector<CodeRecheck> TfrmCodeEntryBase::codeRechecks() {
    // Returns the checks without running them; each one reads its field when it is called. They
    // leave the typed text as it is and call no totals hooks, unlike the exit checks, but they do
    // look up every code given again. The lambdas hold `this`, so the list must not outlive the
    // dialog.
    std::vector<CodeRecheck> out;
    ButtonEdit* programme = m_byKfk ? cxKfk : cxKpk;
    out.push_back({programme, [this, programme] {
                       const bool kfk = programme == cxKfk;
                       MemTable& book = kfk ? dm->dxMemR_ZPF : kpkBook();
                       if (programme->text().trimmed().isEmpty())
                           return kfk ? QStringLiteral("Відсутній КФК!") : QStringLiteral("Відсутній КПК!");
                       return dm->checkInBook(book, programmeColumn(kfk), number(programme->text().trimmed()),
                                              kfk ? QStringLiteral("Введений КФК відсутній в довіднику!")
                                                  : QStringLiteral("Введений КПК відсутній в довіднику!"));
                   }});
    // An empty department or unit is the row check's to name; a given one must be in its book.
    out.push_back({cxUzl, [this] {
                       const QString uzl = cxUzl->text().trimmed();
                       if (uzl.isEmpty())
                           return QString();
                       return dm->checkInBook(dm->dxMemR_Uzl, QStringLiteral("Uzl"), number(uzl),
                                              QStringLiteral("Код ГУТОРВ відсутній в довіднику!"));
                   }});
    // Searches the network already in memory and does not load it again; cxUzlExit loads it when
    // the department is left. This lookup also sets the row from which store takes the VZL.
    out.push_back({cxKpol, [this] {
                       const QString kpol = withoutBlanks(cxKpol->text());
                       if (kpol.isEmpty())
                           return QString();
                       if (const QString fault = dm->checkInBook(
                               dm->dxMemR_FPO, QStringLiteral("Kpol"), number(kpol),
                               QStringLiteral("Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !"));
                           !fault.isEmpty())
                           return fault;
                       // The stored SRK and VZL are those of this unit's network row.
                       cxSrk->setText(dm->dxMemR_FPO.text(QStringLiteral("Srk")));
                       return QString();
                   }});
    out.push_back({cxKekv, [this] {
                       const QString kekv = cxKekv->text().trimmed();
                       if (kekv.isEmpty())
                           return QStringLiteral("Відсутній КЕКВ!");
                       return dm->checkInBook(dm->dxMemR_ZPK, QStringLiteral("KEKV"), number(kekv),
                                              QStringLiteral("Введений КЕКВ відсутній в довіднику!"));
                   }});
    return out;
}

// Each stage returns false at the first refusal, before the row is stored. The order matters: the
// checks that need no lock come first, the working set gets its columns before the row is
// appended, and the row check and code lookups run only while the lock is held.
bool TfrmCodeEntryBase::acSaveExecute() {
    // The focused field's exit check, then every amount field: F4 leaves no field, and an amount
    // typed with kopecks where whole hryvnias are kept is refused here as leaving it would refuse it.
    if (!entrySaveChecks(this))
        return false;
    // Runs before the lock is taken, so whatever a derived dialog asks the user here does not hold
    // up other copies of the program.
    if (!checkBeforeSave())
        return false;
    if (adding() && m_data.fieldCount() == 0) {
        // The register keeps its working set open; a closed one takes the year table's columns.
        const bool opened = ia::guarded([&] {
            // The condition 1 = 0 matches no row, so only the column definitions are loaded and
            // the set starts empty. An edit does not need this, since it already stands on a row
            // of a loaded set.
            Tdm::load(m_data, dm->data(),
                      QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0")
                          .arg(entryColumns(), sql::Connection::tableName(entryTable())));
        });
        if (!opened)
            return false;
    }
    // Another copy of the program may be storing a row of the same key at this very moment: the
    // row's checks, the duplicate test among them, and the store run under the save lock of the
    // year table; their boxes come once it is free.
    std::optional<SaveSection> section;
    // Taking the lock can throw, which is shown, and the save ends with nothing written. The
    // optional lets the lock be made inside the lambda yet live on in this function; every early
    // return below destroys it.
    if (!ia::guarded([&] { section.emplace(dm->data(), QStringList{entryTable()}); }))
        return false;
    // The row's faults come in one box first; then each code given is looked up again in its book.
    if (!validateRow() || !recheckCodes(codeRechecks()))
        return false;
    if (!ia::guarded([this] { store(); }))
        return false;
    // The lock goes before the dialog closes or recounts its totals, so other copies do not wait
    // for that work.
    section.reset();
    // The row is stored by now. A failure of the clear is therefore only shown, and the result
    // stays true.
    if (editing())
        accept();
    else
        ia::guarded([this] { acClearExecute(); });
    return true;
}

// By default there are no further key columns. A dialog that overrides this one normally overrides
// readOwnKey too, since `kekvb`, `nr` and `nom` of the old key otherwise stay 0 and empty.
void TfrmCodeEntryBase::writeOwnKey(MemTable&) {}

void TfrmCodeEntryBase::readOwnKey(const MemTable&, StoredKey&) const {}

void TfrmCodeEntryBase::store() {
    // Stands before the try block: when it throws, the working set has not been touched and there
    // is nothing to take back.
    checkWriter();
    MemTable& t = m_data;
    StoredKey old;
    try {
        if (adding()) {
            t.append();
        } else {
            // The old key must be read before the setValue calls below overwrite these columns.
            // For an added row `old` keeps its zeros and its empty image.
            old.kpol = int(t.integer(QStringLiteral("KPOL")));
            old.kpk = int(t.integer(QStringLiteral("KPK")));
            old.kfk = int(t.integer(QStringLiteral("KFK")));
            old.kekv = int(t.integer(QStringLiteral("KEKV")));
            old.sk = int(t.integer(QStringLiteral("SK")));
            readOwnKey(t, old);
            old.read = m_read;
            t.edit();
        }
        t.setValue(QStringLiteral("SK"), rowSk());
        t.setValue(QStringLiteral("BUDGET"), cxBudget->text());
        t.setValue(QStringLiteral("SRK"), number(cxSrk->text()));
        t.setValue(QStringLiteral("KVK"), number(cxkvk->text()));
        t.setValue(QStringLiteral("UZL"), number(cxUzl->text()));
        // The department's sub-code is that of the spending unit's network row, where the program
        // works for a region or district; elsewhere there is none.
        const QString riv = settings().cxRiv;
        // The row used is the one the unit's recheck stood the network on just before. With cxRiv
        // "2" and a row whose Vzl is NULL, VZL is stored as 0 under zeroForNoVzl and as NULL
        // without it; with any other cxRiv but "3" it is 0.
        const MemTable& fpo = dm->dxMemR_FPO;
        QVariant vzl = 0;
        if ((riv == QLatin1String("2") || riv == QLatin1String("3")) && fpo.currentRow() >= 0 &&
            fpo.fieldIndex(QStringLiteral("Vzl")) >= 0) {
            vzl = fpo.value(QStringLiteral("Vzl"));
            if (m_options.zeroForNoVzl)
                vzl = VarNvl(vzl, 0);
        }
        t.setValue(QStringLiteral("VZL"), vzl);
        t.setValue(QStringLiteral("KPOL"), number(withoutBlanks(cxKpol->text())));
        writeOwnKey(t);
        t.setValue(QStringLiteral("KEKV"), number(cxKekv->text()));
        // The code of the other budget kind is written as a plain 0, whatever its hidden field
        // holds, so both columns are always filled.
        if (m_byKfk) {
            t.setValue(QStringLiteral("KPK"), 0);
            t.setValue(QStringLiteral("KFK"), number(cxKfk->text()));
        } else {
            t.setValue(QStringLiteral("KPK"), number(cxKpk->text()));
            t.setValue(QStringLiteral("KFK"), 0);
        }
        // The amounts come last, so an override finds the key columns of the row already set. If
        // it throws, the handler below cancels the whole row.
        writeAmounts(t);
        t.post();
    } catch (...) {
        // Nothing reached the writer: the working set goes back to what it was.
        if (t.state() != MemTable::State::Browse)
            t.cancel();
        // Rethrown so that the guard in acSaveExecute shows the error and the dialog stays open
        // with the fields as typed.
        throw;
    }
    // Outside the try block because the row is posted by now and cancel() could no longer undo it;
    // on failure it is up to passToWriter to take the row back.
    passToWriter(old);
}
