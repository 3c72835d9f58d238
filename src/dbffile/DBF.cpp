#include "dbffile/DBF.h"

#include "platform/dbf/DbfFile.h"
#include "platform/text/Codec.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FileOps.h"

namespace {

using files::readAt;
using files::writeAt;

int le16(const QByteArray& b, int at) { return int(quint8(b[at])) | int(quint8(b[at + 1])) << 8; }
void putLe16(QByteArray& b, int at, int v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

[[noreturn]] void fail(const char* utf8) { throw ED(QString::fromUtf8(utf8)); }

int recordLengthOf(const QVector<QByteArray>& defs) {
    int length = 1;  // the deletion mark
    for (const QByteArray& d : defs)
        length += quint8(d[16]);
    return length;
}

}  // namespace

ED::ED(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

TDBF::TDBF(QObject* owner) : QObject(owner), m_header(32, '\0') {}

TDBF::~TDBF() {
    if (m_open)
        closeFile();
}

void TDBF::setExclusive(bool exclusive) {
    if (m_open)
        fail("Exclusive: Это свойство нельзя изменять, если файл открыт");
    m_exclusive = exclusive;
}

void TDBF::setTableName(const QString& name) {
    if (m_open)
        fail("TableName: Это свойство нельзя изменять, если файл открыт");
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= slash || name.mid(dot).compare(QStringLiteral(".DBF"), Qt::CaseInsensitive) != 0)
        fail("TableName: Недопустимый тип файла");
    m_tableName = name;
}

void TDBF::AddFieldDefs(const QString& Name, quint8 FieldType, quint8 Size, quint8 FldPrecision) {
    if (m_open)
        fail("AddFieldDefs: В открытом файле нельзя изменять описания полей");
    QByteArray d(32, '\0');
    const QByteArray name = text::toCp1251(Name.toUpper().left(10));
    d.replace(0, name.size(), name);

    char letter;
    int length = Size;
    switch (FieldType) {
    case ftLogical: letter = 'L'; length = 1; break;
    case ftDate: letter = 'D'; length = 8; break;
    case ftFloat: letter = 'F'; break;
    case ftNumeric: letter = 'N'; break;
    case ftCharacter: letter = 'C'; break;
    default: fail("AddFieldDefs: Недопустимый тип поля");
    }
    if (Size == 0)
        fail("AddFieldDefs: Недопустимый размер поля");
    // The header keeps both lengths in 16 bits; beyond them the file would describe another table.
    if (recordLengthOf(m_fieldDefs) + length > 0xFFFF || 32 * (m_fieldDefs.size() + 1) + 33 > 0xFFFF)
        fail("AddFieldDefs: Недопустимый размер поля");
    d[11] = letter;
    d[16] = char(length);
    if (letter == 'F' || letter == 'N') {
        if (FldPrecision > 0 && int(FldPrecision) > int(Size) - 2)
            fail("AddFieldDefs: Недопустимое значение FldPrecision");
        d[17] = char(FldPrecision);
    }
    m_fieldDefs.append(d);
}

void TDBF::CreateTable() {
    if (m_open)
        fail("CreateTable: Необходимо закрыть открытый файл");
    if (m_tableName.isEmpty())
        fail("CreateTable: Необходимо указать имя файла");
    if (m_fieldDefs.isEmpty())
        fail("CreateTable: Не заданы описания полей");

    const QByteArray native = QFile::encodeName(m_tableName);
    if (QFileInfo(m_tableName).isFile())
        ::unlink(native.constData());
    m_fd = ::open(native.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
        fail("WriteHeader: Ошибка сохранения заголовка файла");
    m_open = true;

    m_header = QByteArray(32, '\0');
    m_header[0] = 3;
    const int headerLength = 32 * int(m_fieldDefs.size()) + 33;
    putLe16(m_header, 8, headerLength);
    putLe16(m_header, 10, recordLengthOf(m_fieldDefs));
    try {
        writeHeader();
        if (!writeAt(m_fd, "\x1a", 1, headerLength))
            fail("CreateTable: Ошибка записи EOF");
    } catch (...) {
        // Left open, the half-written file would block the next attempt.
        closeFile();
        throw;
    }
    Reopen();
}

void TDBF::writeHeader() {
    const QDate today = QDate::currentDate();
    m_header[1] = char(today.year() - 1900);
    m_header[2] = char(today.month());
    m_header[3] = char(today.day());
    QByteArray bytes = m_header;
    for (const QByteArray& d : m_fieldDefs)
        bytes += d;
    bytes += '\x0d';
    if (!writeAt(m_fd, bytes.constData(), bytes.size(), 0))
        fail("WriteHeader: Ошибка сохранения заголовка файла");
}

void TDBF::Open() {
    if (m_open)
        fail("Open: Необходимо закрыть открытый файл");
    if (!QFileInfo(m_tableName).isFile())
        throw ED(QString::fromUtf8("Open: Не найден файл ") + m_tableName);

    m_fd = ::open(QFile::encodeName(m_tableName).constData(), O_RDWR | O_CLOEXEC);
    if (m_fd >= 0 && m_exclusive && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_fd < 0)
        throw ED(QString::fromUtf8("Файл ") + m_tableName +
                 QString::fromUtf8(" невозможно открыть в монопольном\rрежиме, т.к. он уже используется другой программой"));
    m_open = true;
    try {
        readHeader();
        if (m_recordCount > 0) {
            m_recno = 1;
            if (!readAt(m_fd, m_record.data(), m_record.size(), le16(m_header, 8)))
                throw ED(QStringLiteral("Не вдалося прочитати перший запис таблиці %1: файл пошкоджено або він "
                                        "коротший, ніж зазначено в заголовку.")
                             .arg(QDir::toNativeSeparators(m_tableName)));
        }
    } catch (...) {
        closeFile();
        throw;
    }
}

void TDBF::readHeader() {
    const QString shown = QDir::toNativeSeparators(m_tableName);
    const auto unreadable = [&](const QString& why) {
        throw ED(QStringLiteral("Не вдалося прочитати заголовок таблиці %1").arg(shown) +
                 (why.isEmpty() ? QStringLiteral(".") : QStringLiteral(":\r\n") + why));
    };
    m_header = QByteArray(32, '\0');
    struct stat st {};
    if (!readAt(m_fd, m_header.data(), 32, 0) || ::fstat(m_fd, &st) != 0)
        unreadable(QString());
    // The header as every reader of the program holds it (descriptors ended by 0x0D, records
    // where its length says, a record length that is the sum of the fields): a damaged file is
    // named, and nothing is written into it.
    const int headerLength = le16(m_header, 8);
    QByteArray bytes = m_header;
    if (headerLength > 32 && headerLength <= st.st_size) {
        bytes = QByteArray(headerLength, '\0');
        if (!readAt(m_fd, bytes.data(), headerLength, 0))
            unreadable(QString());
    }
    // Judged with the file's size and the records that follow the header, as every other reader does.
    dbf::Header h;
    try {
        h = dbf::readHeader(m_fd, shown);
    } catch (const dbf::DbfError& e) {
        unreadable(e.userMessage());
    }
    const int fields = int(h.fields.size());
    m_recordCount = h.storedCount;
    const char cp = m_header[29];
    m_codePage = cp == '&' ? cpDos : cp == 'W' ? cpWindows : cpNone;
    m_fieldDefs.clear();
    for (int i = 0; i < fields; ++i)
        m_fieldDefs.append(bytes.mid(32 + 32 * i, 32));
    m_record = QByteArray(h.recordLength, ' ');
    m_recno = 0;
}

void TDBF::SetCodePage(quint8 Kind) {
    if (Kind <= cpNone)
        m_codePage = Kind;
    static const char bytes[] = {'W', '&', '\0'};
    const char b = bytes[m_codePage];
    if (!m_open || !writeAt(m_fd, &b, 1, 29))
        fail("CodePage: Ошибка записи в заголовок файла");
    m_header[29] = b;
}

void TDBF::Close() {
    if (!m_open)
        fail("Close: Файл не открыт");
    closeFile();
}

void TDBF::Reopen() {
    if (m_open)
        Close();
    Open();
}

void TDBF::closeFile() {
    if (m_fd >= 0)
        ::close(m_fd);  // also drops the lock
    m_fd = -1;
    m_open = false;
    m_header = QByteArray(32, '\0');
    m_fieldDefs.clear();
    m_recordCount = m_recno = 0;
    m_record.clear();
}
