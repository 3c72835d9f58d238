#include "distrib/OrderFile.h"

#include "data/Helpers.h"
#include "data/clDm.h"
#include "distrib/DistribFile.h"
#include "distrib/OrderContext.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/UserError.h"

#include <QDir>
#include <QFileInfo>
#include <QVector>

namespace ord {

namespace {

const QString kSaveCaption = QStringLiteral("Зберегти документи в файлі DBF ");

// The texts that go into the file through the Latin "i" of the treasury's programs.
bool latinText(const QString& column) {
    static const QStringList texts{QStringLiteral("NOB"), QStringLiteral("POLUT"), QStringLiteral("NAZB"),
                                   QStringLiteral("NAZ"), QStringLiteral("FN"),    QStringLiteral("PON"),
                                   QStringLiteral("FB"),  QStringLiteral("POB"),   QStringLiteral("NAMER")};
    return texts.contains(column);
}

}  // namespace

QString orderFileName(const QDate& dagl) {
    return QStringLiteral("fr") + dagl.toString(QStringLiteral("ddMMyy")) + QStringLiteral(".dbf");
}

void writeOrderRows(const QString& fileName, const QVector<int>& rows) {
    const MemTable& t = dm->dxMemR_OR;
    const QStringList& columns = exchangeColumns();
    QStringList params;
    for (const QString& c : columns)
        params << u':' + c;
    sql::Query q(dm->data(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(sql::Connection::tableName(fileName), columns.join(QStringLiteral(", ")),
                                      params.join(QStringLiteral(", "))));
    for (int r : rows) {
        for (const QString& c : columns) {
            const QVariant v = t.value(r, c);
            if (latinText(c))
                q.bind(c, UkrIToLatin(v.toString()));
            else if (c == u"NRA")
                q.bind(c, v.toString());
            else
                q.bind(c, v);
        }
        q.exec();
    }
}

void acSaveOrderFile(OrderContext& reg) {
    MemTable& t = dm->dxMemR_OR;
    if (t.isEmpty()) {
        ia::ui().message(QStringLiteral("Потрібно завантажити розпорядження !"));
        return;
    }
    const int state = t.field(QStringLiteral("KVKD"));
    QVector<int> marked;
    for (int r = 0; r < t.rowCount(); ++r)
        if (t.value(r, state).toInt() == 4)
            marked << r;
    if (marked.isEmpty()) {
        ia::ui().message(QStringLiteral("Відсутні відмічені записи розпорядження !"));
        return;
    }
    t.setCurrentRow(marked.first());

    // The file is named after the first marked row alone; the same date writes over the same file.
    const QString name = orderFileName(t.value(marked.first(), QStringLiteral("DAGL")).toDate());
    const QString working = QDir(dm->dataDir()).filePath(name);
    {
        MemTable::FreezeGuard frozen(t);
        try {
            files::copyFile(files::resolve(QDir(dm->dataDir()).filePath(QStringLiteral("Zorder1.Dbf"))), working);
            writeOrderRows(name, marked);
        } catch (const std::exception& e) {
            // The file is not whole: nothing is offered, every marked row keeps its mark.
            ia::ui().appError(text::userMessageOf(e));
            return;
        }
        for (int r : marked)
            t.setValue(r, state, 0);
        t.setCurrentRow(t.rowCount() - 1);
    }

    const QString chosen = ia::ui().saveFileName(kSaveCaption, QStringLiteral("a:\\"), QString(), name);
    if (chosen.isEmpty())
        return;
    const QString target = distr::vddTargetPath(chosen, reg.cxAccount());
    try {
        CheckDirectory(QFileInfo(target).absolutePath(), true);
        files::copyFile(working, target);
    } catch (const std::exception& e) {
        ia::ui().appError(text::userMessageOf(e));
        return;
    }
    ia::ui().message(
        QStringLiteral("Файл розпорядження на виділення коштів %1 зформовано!").arg(QDir::toNativeSeparators(target)));
}

}  // namespace ord
