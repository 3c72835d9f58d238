#include "app/clClear.h"

#include "app/Maintenance.h"
#include "platform/dbf/DbfFile.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "schema/Templates.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

QCheckBox* checkBox(const QString& caption, const char* name) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

}  // namespace

TfrmClear::TfrmClear(const QString& dataFolder, QWidget* parent) : QDialog(parent), m_dataFolder(dataFolder) {
    setObjectName(QStringLiteral("frmClear"));
    setWindowTitle(QStringLiteral("Виберіть базу для очищення"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    cxCheckBox1 = checkBox(QStringLiteral("URZB.dbf - база юридичних зобов\"язань "), "cxCheckBox1");
    cxCheckBox2 = checkBox(QStringLiteral("FINZB.dbf - база фінансових зобов\"язань "), "cxCheckBox2");
    cxCheckBox3 = checkBox(QStringLiteral("Qv.dbf - база платіжних доручень"), "cxCheckBox3");
    cxCheckBox4 = checkBox(QStringLiteral("Vdd.dbf - база розподілів"), "cxCheckBox4");
    cxCheckBox5 = checkBox(QStringLiteral("Order.dbf - база розпоряджень"), "cxCheckBox5");
    cxCheckBox6 = checkBox(QStringLiteral("VddArh.dbf - база архіву розподілів"), "cxCheckBox6");

    btOK = new QPushButton(QStringLiteral("OK"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btClose = new QPushButton(QStringLiteral("Закрити"));
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setAutoDefault(false);
    connect(btOK, &QPushButton::clicked, this, [this] {
        ia::guarded([this] { btOKClick(); });
        accept();
    });
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* main = new QVBoxLayout(this);
    for (QCheckBox* box : {cxCheckBox1, cxCheckBox2, cxCheckBox3, cxCheckBox4, cxCheckBox5, cxCheckBox6})
        main->addWidget(box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btClose);
    main->addLayout(buttons);
    setFixedSize(sizeHint());
}

void TfrmClear::btOKClick() {
    struct Clearing {
        QCheckBox* box;
        QString table, bak, templ, line;
    };
    // The archive of distributions goes before the orders.
    const Clearing tables[] = {
        {cxCheckBox1, QStringLiteral("URZB.dbf"), QStringLiteral("URZB.Bak"), QStringLiteral("Zurzb1.Dbf"),
         QStringLiteral("URZB.dbf ")},
        {cxCheckBox2, QStringLiteral("FINZB.dbf"), QStringLiteral("FINZB.Bak"), QStringLiteral("Zfinzb.Dbf"),
         QStringLiteral("FINZB.dbf ")},
        {cxCheckBox3, QStringLiteral("QV.dbf"), QStringLiteral("Qv.Bak"), QStringLiteral("Zplat.Dbf"),
         QStringLiteral("QV.dbf ")},
        {cxCheckBox4, QStringLiteral("Vdd.dbf"), QStringLiteral("VDD.Bak"), QStringLiteral("Zvdd.Dbf"),
         QStringLiteral("VDD.dbf ")},
        {cxCheckBox6, QStringLiteral("VddArh.dbf"), QStringLiteral("VDDARH.Bak"), QStringLiteral("Zvdd.Dbf"),
         QStringLiteral("VDDARH.dbf ")},
        {cxCheckBox5, QStringLiteral("Order.dbf"), QStringLiteral("ORDER.Bak"), QStringLiteral("Zorder.Dbf"),
         QStringLiteral("ORDER.dbf ")},
    };
    bool anyTicked = false;
    for (const Clearing& c : tables)
        anyTicked = anyTicked || c.box->isChecked();
    if (!anyTicked)
        return;
    if (!ia::ui().warningYesNo(QStringLiteral("Ви дійсно бажаєте очистити відмічені бази документів?")))
        return;

    const QDir folder(m_dataFolder);
    runGroup([&] {
        // Every template goes first: one that does not read whole, or lacks a column of its
        // table (or has it of another type or width), stops the clearing before any table or
        // backup is touched, and is named. So does a table that reads with a column its template
        // would not give back. A table that does not read is cleared: that is the way back.
        for (const Clearing& c : tables) {
            if (!c.box->isChecked())
                continue;
            if (files::exists(folder.filePath(c.table)))
                schema::requireKeepsColumns(folder.filePath(c.table), folder.filePath(c.templ),
                                            schema::UnreadableTable::Allowed);
            else
                schema::requireTemplateFor(folder.filePath(c.templ), c.table);
        }
        QString list, kept;
        for (const Clearing& c : tables) {
            if (!c.box->isChecked())
                continue;
            const QString table = folder.filePath(c.table);
            // No record may be added between the copy to the backup and the replacement: it would
            // be in neither. The table is replaced whole, so nothing of its records is told. A
            // table that is not there is left to the copy to report.
            std::optional<dbf::TableLock> lock;
            if (files::exists(table))
                lock.emplace(files::resolve(table), dbf::TableLock::Whole);
            // The backup keeps what it holds when the table does not read: that file would take its place.
            QString why;
            if (!lock)
                files::copyFile(table, folder.filePath(c.bak));
            else
                why = dbf::backUpBeforeReplacement(lock->path(), folder.filePath(c.bak));
            // Written beside the table, read back and renamed into place: the table is never found
            // half-copied, nor made of a file that does not read.
            schema::copyTemplateFor(folder.filePath(c.templ), table, c.table);
            list += c.line + QStringLiteral("\r\n");
            // Told once the table is emptied: what was found, what was done with it.
            if (!why.isEmpty())
                kept += QStringLiteral("\r\n") + why +
                        QStringLiteral(" Таблицю %1 очищено із шаблону %2.")
                            .arg(QDir::toNativeSeparators(files::resolve(table)),
                                 QDir::toNativeSeparators(files::resolve(folder.filePath(c.templ))));
        }
        ia::ui().message(QStringLiteral("Бази документів \r\n") + list + QStringLiteral("очищено від записів!") + kept);
    });
}
