#include "refbooks/clItemsAddBnk.h"

#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Query.h"
#include "platform/text/UserError.h"
#include "refbooks/GridBookEx.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

const QString TfrmItemsAddBnk::qrInBnk = QStringLiteral("INSERT INTO Bnk (Mfo, Naz, Ncks) VALUES (:Mfo, :Naz, :Ncks)");

TfrmItemsAddBnk::TfrmItemsAddBnk(MemTable& cache, QWidget* parent) : QDialog(parent), m_cache(cache) {
    setObjectName(QStringLiteral("frmItemsAddBnk"));
    setWindowTitle(QStringLiteral("Банки"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    auto field = [&](const QString& name, const QString& caption, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        e->installEventFilter(this);
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    Mfo = field(QStringLiteral("Mfo"), QStringLiteral("МФО"), 10);
    Mfo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Mfo));
    // The name and the code take no more than the book's columns hold.
    Naz = field(QStringLiteral("Naz"), QStringLiteral("Назва банку"), 38);
    Ncks = field(QStringLiteral("Ncks"), QStringLiteral("Ncks"), 4);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn2 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    bCancel = new QPushButton(QStringLiteral("Закрити"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setAutoDefault(false);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { bookGuarded([this] { BitBtn2Click(); }); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmItemsAddBnk::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmItemsAddBnk::BitBtn2Click() {
    setResult(QDialog::Rejected);
    const QString mfo = Mfo->text();
    if (mfo.isEmpty()) {
        ErrorMessage(QStringLiteral("Не вказано МФО !"));
        return;
    }
    const QString naz = Naz->text();
    int lead = 0;
    while (lead < naz.size() && naz[lead] == u' ')
        ++lead;
    if (lead == naz.size()) {
        ErrorMessage(QStringLiteral("Не вказано назву банку !"));
        return;
    }
    const qint64 code = mfo.toLongLong();
    bool duplicate = cacheHasCode(m_cache, QStringLiteral("Mfo"), code);
    if (!duplicate) {
        sql::Query q(dm->ndi(), QStringLiteral("SELECT COUNT(*) FROM Bnk WHERE Mfo = :Mfo"));
        q.bind(QStringLiteral("Mfo"), code);
        q.exec();
        duplicate = q.rowCount() > 0 && q.value(0, 0).toLongLong() > 0;
    }
    if (duplicate) {
        ErrorMessage(QStringLiteral("Банк раніше вже внесено в довідник !"));
        return;
    }
    // The texts as the table keeps them, without trailing blanks; the cache takes the bank only
    // once the table holds it.
    // The name in the bytes the windows' letter fix-ups read back as typed.
    const QVariant storedNaz = TGridBook::storedText(KeptBookName(QStringLiteral("Bnk.dbf"), QStringLiteral("Naz"), naz));
    const QVariant storedNcks = TGridBook::storedText(Ncks->text());
    try {
        Tdm::execute(dm->ndi(), qrInBnk,
                     {{QStringLiteral("Mfo"), code},
                      {QStringLiteral("Naz"), UkrIToLatin(storedNaz.toString())},
                      {QStringLiteral("Ncks"), UkrIToLatin(storedNcks.toString())}});
    } catch (const std::exception& e) {
        ia::ui().appError(text::userMessageOf(e));
        return;
    }
    ia::ui().information(QStringLiteral("Банк внесено в довідник!"));
    m_cache.append();
    m_cache.setValue(QStringLiteral("Mfo"), code);
    m_cache.setValue(QStringLiteral("Naz"), storedNaz);
    m_cache.setValue(QStringLiteral("Ncks"), storedNcks);
    m_cache.post();
}

void EditItemsAddBnk(MemTable& cache, int mode) {
    TfrmItemsAddBnk dialog(cache);
    settings().FormMode = mode;
    dialog.Mfo->setFocus(Qt::OtherFocusReason);  // what is typed first is the MFO
    ia::ui().runModal(&dialog);
}
