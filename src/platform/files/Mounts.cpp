#include "platform/files/Mounts.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace files {

namespace {

QString& mountRootOverride() {
    static QString folder;
    return folder;
}

QString absoluteClean(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

bool inside(const QString& path, const QString& folder) {
    if (path == folder)
        return true;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.startsWith(prefix);
}

}  // namespace

QString mountRoot(const QString& path) {
    if (path.isEmpty())
        return {};
    const QString wanted = absoluteClean(path);
    if (const QString& medium = mountRootOverride(); !medium.isEmpty() && inside(wanted, medium))
        return medium;
    // QStorageInfo asks about an existing path only; a file still to be written lies on the mount
    // of the folder that will hold it.
    QString probe = wanted;
    while (!QFileInfo::exists(probe)) {
        const QString up = QFileInfo(probe).path();
        if (up == probe)
            return {};
        probe = up;
    }
    const QStorageInfo info(probe);
    return info.isValid() ? info.rootPath() : QString();
}

void setMountRoot(const QString& folder) { mountRootOverride() = folder.isEmpty() ? QString() : absoluteClean(folder); }

}  // namespace files
