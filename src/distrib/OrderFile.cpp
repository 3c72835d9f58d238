#include "distrib/OrderFile.h"

#include "data/Helpers.h"
#include "data/clDm.h"
#include "distrib/DistribFile.h"
#include "distrib/OrderContext.h"
#include "distrib/RegisterRows.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "schema/Templates.h"

#include <QDir>
#include <QFileInfo>
#include <QVector>

namespace ord {

namespace {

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
    sql::Query q(dm->data(), distr::insertStatement(sql::Connection::fileTableName(fileName), columns));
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
    const QVector<int> marked = distr::markedRows(t, QStringLiteral("Потрібно завантажити розпорядження !"),
                                                  QStringLiteral("Відсутні відмічені записи розпорядження !"));
    if (marked.isEmpty())
        return;

    // The file is named after the first marked row alone; the same date writes over the same file.
    const QString name = orderFileName(t.value(marked.first(), QStringLiteral("DAGL")).toDate());
    const QString working = QDir(dm->dataDir()).filePath(name);
    // Written under a work name beside the file and put in place only when whole.
    const auto write = [&] {
        schema::makeFromTemplateFor(QDir(dm->dataDir()).filePath(QStringLiteral("Zorder1.Dbf")), working,
                                    [&](const QString& work) { writeOrderRows(QFileInfo(work).fileName(), marked); });
    };
    if (!distr::writeMarkedRows(t, marked, write, t.rowCount() - 1))
        return;

    distr::offerFile(working, name, reg.cxAccount(), QStringLiteral("Файл розпорядження на виділення коштів %1 зформовано!"),
                      t.cutShortReads());
}

}  // namespace ord
