// Settings files come from outside (edited by hand, copied from other machines): whatever bytes they
// hold, reading must give values or defaults, and a key written must read back as written.

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    IniFile ini(path);
    const QString section = QStringLiteral("DBConnection");
    for (const char* key : {"NameR", "BUDG", "SumK", "K", ""})
        ini.readString(section, QString::fromLatin1(key), QStringLiteral("<default>"));
    ini.readString(QStringLiteral("S"), QStringLiteral("K"));

    const QString value = QString::fromUtf8("\"Зоря\" №1");
    if (!ini.writeStrings(section, {{QStringLiteral("NameR"), value}, {QStringLiteral("SumK"), QStringLiteral("x")}}))
        abort();
    if (ini.readString(section, QStringLiteral("nameR")) != value || ini.readString(section, QStringLiteral("SUMK")) != u"x")
        abort();
    return 0;
}
