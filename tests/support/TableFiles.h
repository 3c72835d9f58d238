#pragma once
// What a test reads back from the files of a data folder: a file's bytes, a table file's records
// as text, and the hidden files a writer leaves beside its tables.

#include "platform/dbf/DbfFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tablefile {

// The bytes of a file; empty where it cannot be read.
inline QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every record of a table file (deleted ones too) as "v1|v2|...", NULL as "". With
// `markDeleted` a deleted record starts with "*".
inline QStringList fileRows(const QString& path, bool markDeleted = false) {
    dbf::DbfFile file(path, dbf::DbfFile::ReadOnly);
    QStringList out;
    for (qint64 i = 0; i < file.recordCount(); ++i) {
        QStringList cells;
        for (const QVariant& v : file.readValues(i))
            cells << v.toString();
        out << (markDeleted && file.isDeleted(i) ? QStringLiteral("*") : QString()) + cells.join(u'|');
    }
    return out;
}

// The hidden files of a folder (work copies, half-made backups), by name.
inline QStringList hiddenFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The ways a table file can fail to be read: empty, not a table at all, with a header whose
// length reaches past the end of the file, or with a field of a type no reader knows ('X').
enum class Broken { Empty, Garbage, WrongHeaderLength, UnknownType };
inline const char* brokenName(Broken how) {
    switch (how) {
    case Broken::Empty: return "empty";
    case Broken::Garbage: return "garbage";
    case Broken::WrongHeaderLength: return "wrong header length";
    case Broken::UnknownType: return "a field typed X";
    }
    return "";
}
// Breaks the table file at `path` (a wrong header length keeps the rest of its bytes).
inline bool breakTable(const QString& path, Broken how) {
    QFile f(path);
    QByteArray bytes;
    if (how == Broken::UnknownType) {
        bytes = bytesOf(path);
        if (bytes.size() < 44)
            return false;
        bytes[32 + 11] = 'X';
    } else if (how == Broken::WrongHeaderLength) {
        bytes = bytesOf(path);
        if (bytes.size() < 12)
            return false;
        const int wrong = int(bytes.size()) + 64;
        bytes[8] = char(wrong & 0xFF);
        bytes[9] = char((wrong >> 8) & 0xFF);
    } else if (how == Broken::Garbage) {
        bytes = "not a table at all, just some words";
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// The header's length field of the table file at `path` made `more` bytes higher than it is: the
// first bytes of the first record are then taken for the header.
inline bool headerLengthPlus(const QString& path, int more) {
    QByteArray bytes = bytesOf(path);
    if (bytes.size() < 12)
        return false;
    const int length = (quint8(bytes[8]) | quint8(bytes[9]) << 8) + more;
    bytes[8] = char(length & 0xFF);
    bytes[9] = char((length >> 8) & 0xFF);
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Cuts the table file at `path` short as a copy or a disk that stopped would: it keeps its header
// (which still counts every record), its first `whole` records and `partBytes` bytes of the next
// one, and no end byte. The program reads it as its `whole` records.
inline bool cutTable(const QString& path, int whole, int partBytes = 0) {
    QByteArray bytes = bytesOf(path);
    if (bytes.size() < 12)
        return false;
    const int headerLength = quint8(bytes[8]) | quint8(bytes[9]) << 8;
    const int recordLength = quint8(bytes[10]) | quint8(bytes[11]) << 8;
    const int size = headerLength + whole * recordLength + partBytes;
    if (size >= bytes.size())
        return false;
    bytes.truncate(size);
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The damage a table file (a template, a book) is given by hand, each one a header that no reader
// of the program takes: the header length one byte too high (over the first record's deletion
// mark; in a table of no records two bytes, past its end byte, since a header that counts the end
// byte of an empty table is read empty by every reader), the record length one byte too high, the 0x0D after
// the field descriptors replaced, the first field of no length, the first field of a type no
// reader knows ('X'), the second field named as the first (in small letters), the first field's
// name filling all 11 bytes with no zero byte, a number field with more decimals than its width
// (the first N or F field, else the first field made one), the first field made an integer ('I')
// 8 bytes wide.
enum class Damage {
    HeaderLengthPlusOne,
    RecordLengthPlusOne,
    NoTerminator,
    ZeroLengthField,
    UnknownType,
    RepeatedName,
    NameWithoutZero,
    DecimalsOverWidth,
    WideInteger,
};
inline const Damage kDamages[] = {Damage::HeaderLengthPlusOne, Damage::RecordLengthPlusOne, Damage::NoTerminator,
                                  Damage::ZeroLengthField,     Damage::UnknownType,         Damage::RepeatedName,
                                  Damage::NameWithoutZero,     Damage::DecimalsOverWidth,   Damage::WideInteger};
inline const char* damageName(Damage how) {
    switch (how) {
    case Damage::HeaderLengthPlusOne: return "header length +1";
    case Damage::RecordLengthPlusOne: return "record length +1";
    case Damage::NoTerminator: return "0x0D replaced";
    case Damage::ZeroLengthField: return "a field of zero length";
    case Damage::UnknownType: return "a field typed X";
    case Damage::RepeatedName: return "two fields of one name";
    case Damage::NameWithoutZero: return "a name of 11 bytes";
    case Damage::DecimalsOverWidth: return "decimals over the width";
    case Damage::WideInteger: return "an integer 8 bytes wide";
    }
    return "";
}
inline bool damageTable(const QString& path, Damage how) {
    QByteArray bytes = bytesOf(path);
    if (bytes.size() < 34)
        return false;
    const auto add16 = [&](int at, int more) {
        const int v = (quint8(bytes[at]) | quint8(bytes[at + 1]) << 8) + more;
        bytes[at] = char(v & 0xFF);
        bytes[at + 1] = char((v >> 8) & 0xFF);
    };
    switch (how) {
    case Damage::HeaderLengthPlusOne: add16(8, bytes[4] || bytes[5] || bytes[6] || bytes[7] ? 1 : 2); break;
    case Damage::RecordLengthPlusOne: add16(10, 1); break;
    case Damage::NoTerminator: {
        int at = 32;
        while (at < bytes.size() && bytes[at] != '\r')
            at += 32;
        if (at >= bytes.size())
            return false;
        bytes[at] = ' ';
        break;
    }
    case Damage::ZeroLengthField: bytes[32 + 16] = '\0'; break;
    case Damage::UnknownType: bytes[32 + 11] = 'X'; break;
    case Damage::RepeatedName:
        if (bytes.size() < 96 || bytes[64] == '\r')
            return false;
        for (int i = 0; i < 11; ++i) {
            const char c = bytes[32 + i];
            bytes[64 + i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        }
        break;
    case Damage::NameWithoutZero:
        for (int i = 0; i < 11; ++i)
            if (bytes[32 + i] == '\0')
                bytes[32 + i] = 'X';
        break;
    case Damage::DecimalsOverWidth: {
        int at = 32;
        while (at + 32 <= bytes.size() && bytes[at] != '\r' && bytes[at + 11] != 'N' && bytes[at + 11] != 'F')
            at += 32;
        if (at + 32 > bytes.size() || bytes[at] == '\r') {
            at = 32;
            bytes[at + 11] = 'N';
        }
        bytes[at + 17] = char(quint8(bytes[at + 16]) + 1);
        break;
    }
    case Damage::WideInteger:
        bytes[32 + 11] = 'I';
        bytes[32 + 16] = 8;
        bytes[32 + 17] = 0;
        break;
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The header's record count of the table file at `path` made `fewer` lower than the records the
// file holds: the program reads every record, every other reader only those counted.
inline bool countLess(const QString& path, int fewer) {
    QByteArray bytes = bytesOf(path);
    if (bytes.size() < 12)
        return false;
    const quint32 count = quint32(quint8(bytes[4])) | quint32(quint8(bytes[5])) << 8 | quint32(quint8(bytes[6])) << 16 |
                          quint32(quint8(bytes[7])) << 24;
    if (count < quint32(fewer))
        return false;
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char(((count - quint32(fewer)) >> (8 * i)) & 0xFF);
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace tablefile
