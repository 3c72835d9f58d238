#pragma once
// A Windows-style INI file read and written the way the classic profile API does it, so that a
// settings file edited by hand or by the old program keeps working:
//  - sections and keys are found without regard to letter case; blanks around keys and values do
//    not count; a value that begins and ends with the same quote (" or ') loses that one pair;
//  - a missing file, section or key gives the caller's default, and so does a file that cannot be
//    read at all (a folder, binary junk, no section header);
//  - writing a key replaces its value where it stands, or adds the key at the end of its section
//    (the section, and the file, are created when missing); every other line stays byte for byte;
//  - a write that changes no value (each key already reads back as written) leaves the file
//    untouched: nothing is written;
//  - the file is cp1251; lines end in LF or CRLF as the file already does (a new file gets CRLF);
//  - the file name is found in its folder without regard to case ("QZ5Svr.INI" finds qz5svr.ini).
// The file is read afresh on every call and rewritten whole beside itself, then renamed into place,
// so a crash while saving leaves the old settings intact.

#include <QList>
#include <QPair>
#include <QString>

class IniFile {
public:
    explicit IniFile(const QString& path);

    const QString& path() const { return m_path; }

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) const;

    // False when the file could not be written, or when a name or value would break the file's
    // structure (a line break anywhere, '=' in a key, ']' in a section name); the file is then
    // left as it was and errorString() says why.
    bool writeString(const QString& section, const QString& key, const QString& value);
    // Several keys with one rewrite of the file; keys new to the section are added in this order.
    bool writeStrings(const QString& section, const QList<QPair<QString, QString>>& values);

    // Why the last write failed: the technical text (for logs and tests) and the same in words for
    // the user's box (which file, and what is wrong), in Ukrainian.
    QString errorString() const { return m_error; }
    QString userErrorString() const { return m_userError; }

private:
    QString userText(const QString& fault) const;
    QString writeFailure(int error) const;  // `error`: errno of the failed write, 0 when unknown

    QString m_path;
    QString m_error;
    QString m_userError;
};
