#include "platform/ini/IniFile.h"

#include "platform/files/FileOps.h"
#include "platform/text/Codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The profile API trims only these; a no-break space (0xA0) is part of a value.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

QString trimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

struct Line {
    enum Kind { Other, Section, Key };
    QByteArray raw;  // as on disk, line end included (the last line may have none)
    Kind kind = Other;
    QString name;    // section or key name, trimmed
    QString value;   // key value, trimmed, quotes still on
};

bool hasLineEnd(const Line& l) { return l.raw.endsWith('\n'); }

// Classifies one line (without its LF). Keys outside any section are still marked as keys; the
// lookups ignore them because they follow no header.
Line parseLine(const QByteArray& raw) {
    Line l;
    l.raw = raw;
    QByteArray body = raw;
    if (body.endsWith('\n'))
        body.chop(1);
    const QString text = trimBlanks(text::fromCp1251(body));
    if (text.isEmpty() || text[0] == u';')
        return l;
    if (text[0] == u'[') {
        // A header without ']' still opens a section: the name runs to the end of the line.
        qsizetype close = text.indexOf(u']', 1);
        l.kind = Line::Section;
        l.name = trimBlanks(text.mid(1, close < 0 ? -1 : close - 1));
        return l;
    }
    const qsizetype eq = text.indexOf(u'=');
    if (eq <= 0)
        return l;  // no '=' (or no key before it): not a key, kept as it is
    l.kind = Line::Key;
    l.name = trimBlanks(text.left(eq));
    l.value = trimBlanks(text.mid(eq + 1));
    return l;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString stripQuotes(const QString& v) {
    if (v.size() >= 2 && (v[0] == u'"' || v[0] == u'\'') && v.back() == v[0])
        return v.mid(1, v.size() - 2);
    return v;
}

struct Content {
    QVector<Line> lines;
    QByteArray eol = "\r\n";
};

Content parse(const QByteArray& bytes) {
    Content c;
    const qsizetype firstLf = bytes.indexOf('\n');
    if (firstLf >= 0)
        c.eol = firstLf > 0 && bytes[firstLf - 1] == '\r' ? QByteArray("\r\n") : QByteArray("\n");
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype lf = bytes.indexOf('\n', pos);
        const qsizetype end = lf < 0 ? bytes.size() : lf + 1;
        c.lines.append(parseLine(bytes.mid(pos, end - pos)));
        pos = end;
    }
    return c;
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult readFile(const QString& path, QByteArray* bytes, QString* error) {
    const QFileInfo info(path);
    if (!info.exists())
        return ReadResult::Missing;
    if (info.isDir()) {
        *error = QStringLiteral("%1 is a folder, not a settings file").arg(path);
        return ReadResult::Failed;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
        return ReadResult::Failed;
    }
    *bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
        return ReadResult::Failed;
    }
    return ReadResult::Ok;
}

QByteArray keyLine(const QString& key, const QString& value, const QByteArray& eol) {
    return text::toCp1251(key) + '=' + text::toCp1251(value) + eol;
}

// What the file holds of `value` once written and read back: trimmed, in cp1251.
QString asStored(const QString& value) { return text::fromCp1251(text::toCp1251(trimBlanks(value))); }

// Sets `key` of `section` to `value`; false when the key already holds it (the line is left as it
// is, blanks and all, since the reader takes the same value from it).
bool setKey(Content& c, const QString& section, const QString& key, const QString& value) {
    QVector<Line>& lines = c.lines;
    qsizetype firstHeader = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Line& l = lines[i];
        if (l.kind == Line::Section) {
            inSection = sameName(l.name, section);
            if (inSection && firstHeader < 0)
                firstHeader = i;
        } else if (l.kind == Line::Key && inSection && sameName(l.name, key)) {
            if (l.value == asStored(value))
                return false;
            // Keep everything up to the value (indentation, the key's spelling, blanks after '=').
            const qsizetype eq = l.raw.indexOf('=');
            qsizetype start = eq + 1;
            while (start < l.raw.size() && (l.raw[start] == ' ' || l.raw[start] == '\t'))
                ++start;
            QByteArray end;
            if (l.raw.endsWith("\r\n"))
                end = "\r\n";
            else if (l.raw.endsWith('\n'))
                end = "\n";
            l.raw = l.raw.left(start) + text::toCp1251(value) + end;
            l.value = trimBlanks(value);
            return true;
        }
    }

    Line added;
    added.kind = Line::Key;
    added.name = trimBlanks(key);
    added.value = trimBlanks(value);
    added.raw = keyLine(added.name, value, c.eol);

    if (firstHeader >= 0) {
        qsizetype at = firstHeader + 1;
        for (qsizetype i = firstHeader + 1; i < lines.size() && lines[i].kind != Line::Section; ++i)
            if (lines[i].kind == Line::Key)
                at = i + 1;
        if (!hasLineEnd(lines[at - 1]))
            lines[at - 1].raw += c.eol;
        lines.insert(at, added);
        return true;
    }

    if (!lines.isEmpty()) {
        if (!hasLineEnd(lines.back()))
            lines.back().raw += c.eol;
        if (!lines.back().raw.trimmed().isEmpty())
            lines.append(parseLine(c.eol));  // a blank line between sections, as the API writes
    }
    Line header;
    header.kind = Line::Section;
    header.name = trimBlanks(section);
    header.raw = '[' + text::toCp1251(header.name) + ']' + c.eol;
    lines.append(header);
    lines.append(added);
    return true;
}

bool hasLineBreak(const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); }

}  // namespace

IniFile::IniFile(const QString& path) : m_path(path) {}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    QByteArray bytes;
    QString ignored;
    if (readFile(files::resolve(m_path), &bytes, &ignored) != ReadResult::Ok)
        return defaultValue;
    const QString wantSection = trimBlanks(section);
    const QString wantKey = trimBlanks(key);
    bool inSection = false;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype lf = bytes.indexOf('\n', pos);
        const qsizetype end = lf < 0 ? bytes.size() : lf + 1;
        const Line l = parseLine(bytes.mid(pos, end - pos));
        pos = end;
        if (l.kind == Line::Section)
            inSection = sameName(l.name, wantSection);
        else if (l.kind == Line::Key && inSection && sameName(l.name, wantKey))
            return stripQuotes(l.value);
    }
    return defaultValue;
}

QString IniFile::userText(const QString& fault) const {
    return QStringLiteral("Файл налаштувань %1 не записано: %2").arg(QDir::toNativeSeparators(m_path), fault);
}

QString IniFile::writeFailure(int error) const {
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QFileInfo(files::resolve(folder)).isDir())
        return userText(QStringLiteral("папку %1 не знайдено").arg(QDir::toNativeSeparators(folder)));
    if (error != 0)  // in the words every file of the program is refused in
        return files::failureText(QStringLiteral("Файл налаштувань %1 не записано").arg(QDir::toNativeSeparators(m_path)), error);
    return userText(QStringLiteral("запис до папки неможливий (немає дозволу або місця на диску)"));
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    return writeStrings(section, {qMakePair(key, value)});
}

bool IniFile::writeStrings(const QString& section, const QList<QPair<QString, QString>>& values) {
    m_error.clear();
    m_userError.clear();
    const QString sec = trimBlanks(section);
    if (sec.isEmpty() || hasLineBreak(sec) || sec.contains(u']')) {
        m_error = QStringLiteral("Invalid section name \"%1\"").arg(section);
        m_userError = userText(QStringLiteral("неприпустима назва розділу «%1»").arg(section));
        return false;
    }
    for (const auto& [key, value] : values) {
        const QString k = trimBlanks(key);
        if (k.isEmpty() || hasLineBreak(k) || k.contains(u'=') || k[0] == u'[' || k[0] == u';') {
            m_error = QStringLiteral("Invalid key name \"%1\"").arg(key);
            m_userError = userText(QStringLiteral("неприпустима назва параметра «%1»").arg(key));
            return false;
        }
        if (hasLineBreak(value)) {
            m_error = QStringLiteral("The value of %1 spans more than one line").arg(k);
            m_userError = userText(QStringLiteral("значення параметра %1 займає більше одного рядка").arg(k));
            return false;
        }
    }

    if (values.isEmpty())
        return true;

    QByteArray bytes;
    if (readFile(files::resolve(m_path), &bytes, &m_error) == ReadResult::Failed) {
        m_userError = QFileInfo(files::resolve(m_path)).isDir()
                          ? userText(QStringLiteral("на його місці стоїть папка"))
                          : userText(QStringLiteral("його не вдалося прочитати"));
        return false;  // never overwrite a file we could not read
    }
    Content c = parse(bytes);
    bool changed = false;
    for (const auto& [key, value] : values)
        changed = setKey(c, sec, trimBlanks(key), value) || changed;
    // Nothing to change: the file is not touched at all, so a closing that changed no setting
    // cannot fail on a full disk or a read-only folder.
    if (!changed)
        return true;

    QByteArray out;
    for (const Line& l : c.lines)
        out += l.raw;

    const QString target = files::resolve(m_path);
    const QString temp = files::writeBeside(target, out);
    if (temp.isEmpty()) {
        const int error = errno;
        m_error = QStringLiteral("Cannot write %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(error)));
        m_userError = writeFailure(error);
        return false;
    }
    try {
        files::replaceFile(temp, target);
    } catch (const files::FileError& e) {
        m_error = e.message();
        m_userError = writeFailure(0);
        return false;
    }
    return true;
}
