// Table files come from other programs and from removable media: whatever bytes they hold, opening
// one either works or gives DbfError, and every record of what opened can be read and decoded.

#include "platform/dbf/DbfFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Kept in plain storage: the exit handler that removes the file runs after static objects are gone.
char g_scratch[4096];

QString scratchPath() {
    static const QString path = [] {
        const QString p = QDir::tempPath() + QStringLiteral("/fuzz_dbf_%1.dbf").arg(qint64(::getpid()));
        std::snprintf(g_scratch, sizeof g_scratch, "%s", QFile::encodeName(p).constData());
        std::atexit([] { ::unlink(g_scratch); });
        return p;
    }();
    return path;
}

bool writeFile(const QString& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The header parser on the bytes alone, with the size they claim and a larger one.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (qint64 fileSize : {qint64(size), qint64(size) + 1000}) {
        try {
            dbf::parseHeader(bytes, fileSize, QStringLiteral("fuzz"));
        } catch (const dbf::DbfError&) {
        }
    }

    const QString path = scratchPath();
    if (!writeFile(path, data, size))
        return 0;
    try {
        dbf::DbfFile f(path, dbf::DbfFile::ReadOnly);
        const int recordLength = f.recordLength();
        constexpr qint64 kBlock = 64;
        QByteArray block(qsizetype(recordLength) * kBlock, '\0');
        for (qint64 first = 0; first < f.recordCount(); first += kBlock) {
            const qint64 n = f.readRaw(first, kBlock, block.data());
            for (qint64 k = 0; k < n; ++k) {
                const char* record = block.constData() + k * recordLength;
                (void)dbf::DbfFile::isDeletedRecord(record);
                for (const dbf::Field& field : f.fields())
                    (void)dbf::DbfFile::decode(field, record);
            }
        }
        if (f.recordCount() > 0)
            (void)f.readValues(f.recordCount() - 1);
        (void)f.signature();
    } catch (const dbf::DbfError&) {
    }
    // The strict read of a file from outside: it passes or refuses with DbfError, and what it
    // passed reads in either code page.
    try {
        dbf::DbfFile f(path, dbf::DbfFile::ReadOnly);
        f.requireWhole();
        const dbf::CodePage page = dbf::codePageOf(f.header().language, dbf::CodePage::Dos);
        QByteArray record(f.recordLength(), '\0');
        for (qint64 r = 0; r < f.recordCount() && r < 256; ++r)
            if (f.readRaw(r, 1, record.data()) == 1)
                for (const dbf::Field& field : f.fields())
                    (void)dbf::DbfFile::decode(field, record.constData(), page);
    } catch (const dbf::DbfError&) {
    }
    return 0;
}
