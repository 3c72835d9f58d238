#include "dbffile/XBase.h"

#include "platform/dbf/DbfFile.h"
#include "platform/text/Codec.h"
#include "platform/text/Words.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FileOps.h"

namespace {

using files::readAt;
using files::writeAt;

quint32 le32(const QByteArray& b, int at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}
int le16(const QByteArray& b, int at) { return int(quint8(b[at])) | int(quint8(b[at + 1])) << 8; }
void putLe32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

int openFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

[[noreturn]] void fail(const char* message) { throw EXBaseException(QString::fromLatin1(message)); }

// A write of `path` that did not go through (errno says why): the user reads the file and the
// reason, a full disk as one.
[[noreturn]] void failWrite(const char* message, const QString& path) {
    const int error = errno;
    throw EXBaseException(QString::fromLatin1(message), files::cannotWriteText(path, error), true);
}

const char* const kReadHeader = "Error Reading Header Info.";

}  // namespace

EXBaseException::EXBaseException(const QString& message, const QString& userText, bool cannotWrite)
    : std::runtime_error(message.toStdString()), m_message(message), m_user(userText), m_cannotWrite(cannotWrite) {}

QString EXBaseException::userMessage() const { return m_user.isEmpty() ? text::internalFaultText() : m_user; }

TXBase::TXBase(QObject* owner) : QObject(owner) {}

TXBase::~TXBase() { close(); }

QString TXBase::Filename() const { return m_name + QStringLiteral(".dbf"); }

void TXBase::setFilename(const QString& name) {
    // Only the file's own extension goes: "C:/Обмін.2024/rozp.dbf" keeps its folder whole.
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stripped = dot > slash ? name.left(dot) : name;
    const bool wasActive = Active();
    if (wasActive)
        close();
    m_name = stripped;
    if (wasActive)
        open();
}

void TXBase::setActive(bool active) {
    if (active == Active())
        return;
    if (active)
        open();
    else
        close();
}

void TXBase::requireOpen() const {
    if (!Active())
        fail("Data File Not Open");
}

void TXBase::open() {
    const QString path = Filename();
    if (!QFileInfo(path).isFile())
        return;  // a missing table is not an error: the component stays closed
    m_fd = openFile(path);
    if (m_fd < 0)
        throw EXBaseException(QStringLiteral("Cannot open file %1").arg(path));
    try {
        readHeader();
        const quint8 version = quint8(m_header[0]);
        if (version == 131 || version == 132) {
            const QString memoPath = m_name + QStringLiteral(".dbt");
            m_memoFd = QFileInfo(memoPath).isFile() ? openFile(memoPath) : -1;
            if (m_memoFd < 0)
                throw EXBaseException(QStringLiteral("Cannot open file %1").arg(memoPath));
            struct stat st;
            if (::fstat(m_memoFd, &st) != 0)
                fail(kReadHeader);
            m_memoHeader = QByteArray(int(std::min<qint64>(st.st_size, kMemoBlock)), '\0');
            // Block 0 must at least say where the next memo goes, and that cannot be block 0.
            if (m_memoHeader.size() < 4 || !readAt(m_memoFd, m_memoHeader.data(), m_memoHeader.size(), 0))
                fail(kReadHeader);
            m_nextMemoBlock = le32(m_memoHeader, 0);
            if (m_nextMemoBlock == 0)
                fail(kReadHeader);
        }
    } catch (...) {
        close();
        throw;
    }
}

void TXBase::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_memoFd >= 0)
        ::close(m_memoFd);
    m_fd = m_memoFd = -1;
    m_header.clear();
    m_fields.clear();
    m_fieldCount = m_headerLength = m_recordLength = m_recordCount = m_recno = 0;
    m_buffer.clear();
    m_memoHeader.clear();
    m_nextMemoBlock = 0;
    m_modified = false;
}

void TXBase::readHeader() {
    m_header = QByteArray(32, '\0');
    if (!readAt(m_fd, m_header.data(), 32, 0))
        fail(kReadHeader);
    const qint64 count = le32(m_header, 4);
    m_headerLength = le16(m_header, 8);
    m_recordLength = le16(m_header, 10);
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        fail(kReadHeader);

    // The header as every reader of the program holds it: descriptors ended by 0x0D, records
    // where its length says they begin, a record length that is the sum of the fields. A file
    // that fails is named as damaged, in the user's words, and nothing is written into it.
    // It is judged with the file's size and the records that follow it, as every other reader does.
    const QString shown = QDir::toNativeSeparators(Filename());
    dbf::Header h;
    try {
        h = dbf::readHeader(m_fd, shown);
    } catch (const dbf::DbfError& e) {
        throw EXBaseException(QString::fromLatin1(kReadHeader), e.userMessage());
    }

    // Refuse what the fixed storage cannot hold and lengths the file cannot back, so that no later
    // read or write lands outside the record buffer or past the records the header promises.
    if (m_recordLength > kMaxRecordLength || h.fields.size() > kMaxFields || count > INT_MAX - 1)
        fail(kReadHeader);
    if (m_headerLength + count * m_recordLength > st.st_size)
        throw EXBaseException(QString::fromLatin1(kReadHeader),
                              QStringLiteral("Файл %1 пошкоджено: він коротший, ніж зазначено в заголовку (%2).")
                                  .arg(shown, text::counted(count, QStringLiteral("запис"), QStringLiteral("записи"),
                                                            QStringLiteral("записів"))));

    for (const dbf::Field& d : h.fields) {
        FieldDef f;
        f.name = text::toCp1251(d.name.toUpper());
        f.type = d.type;
        f.length = d.length;
        f.decimals = d.decimals;
        f.position = d.offset + 1;
        m_fields.append(f);
    }
    m_fieldCount = int(h.fields.size());
    m_recordCount = int(count);
    m_recno = 1;
    m_buffer = QByteArray(m_recordLength, ' ');
    if (m_recordCount > 0 && !readAt(m_fd, m_buffer.data(), m_recordLength, m_headerLength))
        fail(kReadHeader);
    m_modified = false;
}

void TXBase::readRecord() {
    const qint64 at = m_headerLength + qint64(m_recno - 1) * m_recordLength;
    if (!readAt(m_fd, m_buffer.data(), m_recordLength, at))
        fail("Error Reading Record");
    m_modified = false;
}

void TXBase::writeRecord() {
    const qint64 at = m_headerLength + qint64(m_recno - 1) * m_recordLength;
    if (!writeAt(m_fd, m_buffer.constData(), m_recordLength, at))
        failWrite("Error Writing Record", Filename());
    m_modified = false;
}

QString TXBase::FieldName(int n) const {
    if (n < 1 || n > m_fieldCount)
        throw EXBaseException(QStringLiteral("Invalid Field Number: %1").arg(n));
    return text::fromCp1251(m_fields[n - 1].name);
}

void TXBase::GotoRecord(int recNo) {
    requireOpen();
    if (recNo < 1 || recNo > m_recordCount)
        fail("Record Number Out of Range");
    bool allowed = true;
    if (m_onChanging)
        m_onChanging(this, allowed);
    if (!allowed)
        return;
    m_recno = recNo;
    readRecord();
}

void TXBase::Append() {
    requireOpen();
    // The count goes up first: a failed write leaves it raised in memory (not in the file).
    ++m_recordCount;
    const QByteArray blank(m_recordLength, ' ');
    const qint64 at = m_headerLength + qint64(m_recordCount - 1) * m_recordLength;
    if (!writeAt(m_fd, blank.constData(), blank.size(), at))
        failWrite("Error Writing Record", Filename());
    putLe32(m_header, 4, quint32(m_recordCount));
    if (!writeAt(m_fd, m_header.constData(), 32, 0))
        failWrite("Error Writing Record", Filename());
    if (m_onAppended)
        m_onAppended(this);
}

void TXBase::SetFieldByName(const QString& name, const QString& value) {
    SetFieldByName(name, text::toCp1251(value));
}

void TXBase::SetFieldByName(const QString& name, const QByteArray& value) {
    requireOpen();
    for (int i = 0; i < m_fieldCount; ++i) {
        if (text::fromCp1251(m_fields[i].name).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (m_fields[i].type == 'M')
            setMemoField(i + 1, value);
        else
            setPlainField(i + 1, value);
        return;
    }
    fail("Invalid Field Name");
}

void TXBase::setPlainField(int n, const QByteArray& value) {
    if (n < 1 || n > m_fieldCount)
        fail("Invalid Field Number");
    const FieldDef& f = m_fields[n - 1];
    QByteArray v = value;
    while (v.endsWith(' '))
        v.chop(1);
    // Text may be cut to its field; a number or a memo block number may not: a cut amount is a
    // wrong amount, with no error to tell.
    const bool numeric = f.type == 'N' || f.type == 'F' || f.type == 'M';
    // The component's own words stay in the log; the box names the field and the file, and says
    // whether the value was too long or empty (the component refuses both the same way).
    const auto overflow = [&](bool empty) {
        const QString name = QString::fromLatin1(f.name), file = QDir::toNativeSeparators(Filename());
        throw EXBaseException(
            QStringLiteral("Data Overflow"),
            empty ? QStringLiteral("Значення поля %1 порожнє: порожнє значення у файл %2 записати неможливо (Data Overflow).")
                        .arg(name, file)
                  : QStringLiteral("Значення поля %1 не вміщується у файл %2 (Data Overflow).").arg(name, file));
    };
    if (numeric && v.size() > f.length)
        overflow(false);
    v.truncate(f.length);
    if (v.isEmpty())
        overflow(true);
    const QByteArray pad(f.length - v.size(), ' ');
    const QByteArray cell = f.type == 'N' || f.type == 'M' ? pad + v : v + pad;
    m_buffer.replace(f.position - 1, f.length, cell);
    m_modified = true;
}

void TXBase::setMemoField(int n, const QByteArray& text) {
    if (n < 1 || n > m_fieldCount)
        fail("Invalid Field Number");
    if (m_memoFd < 0)
        fail("Memo Field Without Memo File");
    const quint32 block = m_nextMemoBlock;
    const qint64 blocks = (qint64(text.size()) + 2 + kMemoBlock - 1) / kMemoBlock;
    if (qint64(block) + blocks > qint64(UINT32_MAX))
        fail("Error Writing Memo");
    setPlainField(n, QByteArray::number(block));

    struct stat st;
    if (::fstat(m_memoFd, &st) != 0)
        fail("Error Writing Memo");
    const QByteArray ends("\x1a\x1a", 2);
    if (!writeAt(m_memoFd, ends.constData(), 2, st.st_size > 0 ? st.st_size - 1 : 0) ||
        !writeAt(m_memoFd, (text + ends).constData(), text.size() + 2, qint64(block) * kMemoBlock))
        failWrite("Error Writing Memo", m_name + QStringLiteral(".dbt"));
    m_nextMemoBlock = quint32(block + blocks);
    putLe32(m_memoHeader, 0, m_nextMemoBlock);
    if (!writeAt(m_memoFd, m_memoHeader.constData(), 4, 0))
        failWrite("Error Writing Memo", m_name + QStringLiteral(".dbt"));
    m_modified = true;
}

void TXBase::Post() {
    requireOpen();
    // With no records Recno stands past the end: a record written there is counted by nobody.
    if (m_recno > m_recordCount)
        fail("Record Number Out of Range");
    writeRecord();
}

bool TXBase::Deleted() const { return Active() && !m_buffer.isEmpty() && m_buffer[0] == '*'; }

void TXBase::setDeleted(bool deleted) {
    if (!Active())
        return;
    bool allowed = true;
    if (deleted && m_onDeleting)
        m_onDeleting(this, allowed);
    m_buffer[0] = deleted && allowed ? '*' : ' ';
    m_modified = true;
}
