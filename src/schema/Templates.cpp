#include "schema/Templates.h"

#include "platform/dbf/Template.h"
#include "schema/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace schema {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// "C 10", "N 17.2": a column's type and width as a layout states them.
QString typeAndWidth(const dbf::Field& f) {
    QString s = QStringLiteral("%1 %2").arg(QLatin1Char(f.type)).arg(f.length);
    if (f.decimals > 0)
        s += QStringLiteral(".%1").arg(f.decimals);
    return s;
}

const dbf::Field* fieldNamed(const QVector<dbf::Field>& fields, const QString& name) {
    for (const dbf::Field& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// The layout a template is held against: its table's, else its own.
const TableDef* layoutFor(const QString& templatePath, const QString& table) {
    if (!table.isEmpty())
        if (const TableDef* t = findTable(table))
            return t;
    return findTable(QFileInfo(templatePath).fileName());
}

// What the template's columns lack of the layout, one line a column.
QStringList differences(const QVector<dbf::Field>& have, const QVector<dbf::Field>& need) {
    QStringList out;
    for (const dbf::Field& n : need) {
        const dbf::Field* h = fieldNamed(have, n.name);
        if (!h)
            out << QStringLiteral("немає поля %1 (%2)").arg(n.name, typeAndWidth(n));
        else if (h->type != n.type || h->length != n.length || h->decimals != n.decimals)
            out << QStringLiteral("поле %1 має тип і ширину %2, а має бути %3").arg(n.name, typeAndWidth(*h),
                                                                                typeAndWidth(n));
    }
    return out;
}

}  // namespace

void requireTemplateFor(const QString& templatePath, const QString& table) {
    dbf::requireSoundTemplate(templatePath);
    const TableDef* layout = layoutFor(templatePath, table);
    if (!layout)
        return;
    const QString path = files::resolve(templatePath);
    const dbf::DbfFile file(path, dbf::DbfFile::ReadOnly);
    const QStringList wrong = differences(file.fields(), layout->fields);
    if (wrong.isEmpty())
        return;
    const QString tableName = table.isEmpty() ? QString() : QFileInfo(table).fileName();
    const QString head = tableName.isEmpty()
                             ? QStringLiteral("Шаблон %1 не такий, яким його описує програма").arg(shown(templatePath))
                             : QStringLiteral("Шаблон %1 не відповідає таблиці %2").arg(shown(templatePath), tableName);
    throw dbf::DbfError(dbf::Fault::Layout, path,
                        QStringLiteral("the template does not hold the layout of %1: %2")
                            .arg(layout->fileName, wrong.join(QStringLiteral("; "))),
                        head + QStringLiteral(", тож із нього нічого не створено і нічого не змінено:\r\n%1.")
                                   .arg(wrong.join(QStringLiteral(";\r\n"))));
}

void requireKeepsColumns(const QString& tablePath, const QString& templatePath, UnreadableTable unreadableTable) {
    const QString tableName = QFileInfo(tablePath).fileName();
    // The table goes first: a header that does not read is the table's fault, whatever its
    // template holds.
    QVector<dbf::Field> columns;
    try {
        columns = dbf::DbfFile(files::resolve(tablePath), dbf::DbfFile::ReadOnly).fields();
    } catch (const dbf::DbfError& e) {
        if (unreadableTable == UnreadableTable::Refused || e.fault() == dbf::Fault::Missing ||
            e.fault() == dbf::Fault::CannotRead)
            throw;
    }
    requireTemplateFor(templatePath, tableName);
    if (columns.isEmpty())
        return;
    const QString templ = files::resolve(templatePath);
    const QVector<dbf::Field> held = dbf::DbfFile(templ, dbf::DbfFile::ReadOnly).fields();
    const TableDef* layout = layoutFor(templatePath, tableName);
    // Two columns of one name never get here: the table's header is refused as it is opened.
    for (const dbf::Field& f : columns) {
        if (fieldNamed(held, f.name))
            continue;
        // The template holds the whole layout by now: a column outside it is the table's own.
        if (layout && !fieldNamed(layout->fields, f.name))
            throw dbf::DbfError(dbf::Fault::Layout, files::resolve(tablePath),
                                QStringLiteral("the table has a field %1 of no layout, missing in the template %2")
                                    .arg(f.name, shown(templatePath)),
                                QStringLiteral("Таблиця %1 має поле %2, якого немає в її описі: у шаблоні %3 немає "
                                               "поля %2 таблиці %4, тож таблицю не змінено, щоб не втратити цього "
                                               "поля. Перевірте, чи таблицю не пошкоджено.")
                                    .arg(shown(tablePath), f.name, shown(templatePath), tableName));
        throw dbf::DbfError(dbf::Fault::Layout, templ,
                            QStringLiteral("the template has no field %1 of %2").arg(f.name, tableName),
                            QStringLiteral("У шаблоні %1 немає поля %2 таблиці %3, тож таблицю не змінено, щоб не "
                                           "втратити цього поля.")
                                .arg(shown(templatePath), f.name, tableName));
    }
}

void copyTemplateFor(const QString& templatePath, const QString& target, const QString& table) {
    makeFromTemplateFor(templatePath, target, {}, table);
}

void makeFromTemplateFor(const QString& templatePath, const QString& target,
                         const std::function<void(const QString& workPath)>& fill, const QString& table,
                         files::WorkName name) {
    // One that is not there is left to the copy, which every maker words in its own way.
    if (files::exists(templatePath))
        requireTemplateFor(templatePath, table);
    dbf::makeFromTemplate(templatePath, target, fill, name);
}

}  // namespace schema
