#include "data/ExportTarget.h"

#include "data/clDm.h"
#include "platform/files/FileOps.h"

#include <QDir>
#include <QFileInfo>

ExportTargetError::ExportTargetError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

void checkExportTarget(const QString& target) {
    if (!dm)
        return;
    const QString shown = QDir::toNativeSeparators(target);
    if (files::liesIn(target, dm->dataDir()))
        throw ExportTargetError(QStringLiteral("Файл %1 не записано: це папка даних програми, її таблиці експорт не "
                                               "замінює. Виберіть іншу папку.")
                                    .arg(shown));
    if (files::liesIn(target, dm->ndiDir()))
        throw ExportTargetError(QStringLiteral("Файл %1 не записано: це папка довідників NDI, її таблиці експорт не "
                                               "замінює. Виберіть іншу папку.")
                                    .arg(shown));
}

QString accountTarget(const QString& chosen, const QString& account) {
    const QFileInfo info(chosen);
    const QString folder = info.absolutePath();
    const QString acc = account.trimmed();
    if (QDir(folder).dirName() == acc)
        return QDir(folder).filePath(info.fileName());
    return QDir(QDir(folder).filePath(acc)).filePath(info.fileName());
}
