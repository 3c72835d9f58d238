/*
 * Edits four values of the shared settings() object in a modal dialog. The two radio groups write
 * their choice into it at once, while the two text fields are copied there only after the modal
 * loop ends, just before the settings are written out. ShowEstimateSettings fixes the order: fill
 * the controls, run the window, then store.
 */
#include "app/clConfsum.h"

#include "data/Settings.h"
#include "platform/interaction/Interaction.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/EntryButtons.h"
#include "platform/widgets/PlaceholderSelection.h"

#include <QCloseEvent>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// These texts are the stored values themselves: the radio handlers assign them and FormActivate
// compares against them, so changing one makes values saved earlier unrecognised.
const QString kHryvnias = QStringLiteral("грн.");
const QString kKopecks = QStringLiteral("коп.");
const QString kConsolidated = QStringLiteral("звед.");
const QString kIndividual = QStringLiteral("інд.");
}  // namespace

TfrmConfsum::TfrmConfsum(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmConfsum"));
    setWindowTitle(QStringLiteral("Налаштування параметрів"));

    cxRadioGroup2 = new RadioGroup(QStringLiteral("Вид кошторису"));
    cxRadioGroup2->setObjectName(QStringLiteral("cxRadioGroup2"));
    // Item order matters: index 0 must stay the consolidated kind, since the handler below and
    // FormActivate both map by position.
    cxRadioGroup2->setItems({QStringLiteral("  зведений"), QStringLiteral("  індивідуальний")});
    cxRadioGroup1 = new RadioGroup(QStringLiteral("Режим введення та друку сум"));
    cxRadioGroup1->setObjectName(QStringLiteral("cxRadioGroup1"));
    cxRadioGroup1->setItems({QStringLiteral("   дані без копійок"), QStringLiteral("   дані з копійками")});
    NReg = new QLineEdit;
    NReg->setObjectName(QStringLiteral("NReg"));
    dvik = new QLineEdit;
    dvik->setObjectName(QStringLiteral("dvik"));
    btClose = new QPushButton(QStringLiteral("Закрити"));
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setAutoDefault(false);
    // Closing saves the window: the button and the close box first check the field being left,
    // as the settings window does (the click keeps the focus there for it).
    btClose->setFocusPolicy(Qt::TabFocus);
    connect(btClose, &QPushButton::clicked, this, [this] {
        if (entrySaveChecks(this))
            reject();
    });

    // Only the user's choice changes the settings; showing them does not.
    connect(cxRadioGroup1, &RadioGroup::itemIndexChanged, this,
            [](int index) { settings().SumK = index == 0 ? kHryvnias : kKopecks; });
    connect(cxRadioGroup2, &RadioGroup::itemIndexChanged, this,
            [](int index) { settings().Vrosp = index == 0 ? kConsolidated : kIndividual; });

    auto* groups = new QHBoxLayout;
    groups->addWidget(cxRadioGroup2);
    groups->addWidget(cxRadioGroup1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(groups);
    main->addWidget(new QLabel(QStringLiteral("Найменування міста, району, області (заповнюється для індив. кошторису)")));
    main->addWidget(NReg);
    main->addWidget(new QLabel(QStringLiteral("Відділ-виконавець(заповнюється для змін індив. кошторису) ")));
    main->addWidget(dvik);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btClose);
    main->addLayout(buttons);

    EnterAsTab::install(this);
    PlaceholderSelection::install(this, kUndefined);
}

// An ignored event keeps the window open, so a field that fails its check can still be corrected.
void TfrmConfsum::closeEvent(QCloseEvent* event) {
    if (!entrySaveChecks(this)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmConfsum::FormActivate() {
    const Settings& s = settings();
    NReg->setText(s.NReg);
    dvik->setText(s.DVik);
    // Without the blockers, showing a value could write it back: a SumK that is neither text
    // selects index 1, and the handler would then store kKopecks unasked.
    const QSignalBlocker sumBlock(cxRadioGroup1);
    const QSignalBlocker kindBlock(cxRadioGroup2);
    cxRadioGroup1->setItemIndex(s.SumK == kHryvnias ? 0 : 1);
    // Unlike SumK, an unrecognised Vrosp selects nothing here and the group keeps its current
    // state.
    if (s.Vrosp == kConsolidated)
        cxRadioGroup2->setItemIndex(0);
    else if (s.Vrosp == kIndividual)
        cxRadioGroup2->setItemIndex(1);
}

// The fields reach settings() before the write, so after a failed write the new values still apply
// in memory.
void TfrmConfsum::FormClose() {
    Settings& s = settings();
    s.NReg = NReg->text();
    s.DVik = dvik->text();
    QString error;
    if (!WriteConfsumSettings(&error))
        ia::ui().appError(error);
}

// The result of runModal is not consulted: there is no cancel path, and the fields are read while
// the window object still exists.
void ShowEstimateSettings(QWidget* parent) {
    TfrmConfsum window(parent);
    window.FormActivate();
    ia::ui().runModal(&window);
    window.FormClose();
}
