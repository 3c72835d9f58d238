#pragma once
// cp1251 (tables, settings) and cp866 (DOS exchange files) <-> Unicode.
// Both directions are table driven and total: every byte decodes to exactly one character and that
// character encodes back to the same byte. Characters a code page lacks encode as '?'.

#include <QByteArray>
#include <QString>

namespace text {

QString fromCp1251(const char* data, qsizetype size);
inline QString fromCp1251(const QByteArray& bytes) { return fromCp1251(bytes.constData(), bytes.size()); }
QByteArray toCp1251(const QString& s);

QString fromCp866(const char* data, qsizetype size);
inline QString fromCp866(const QByteArray& bytes) { return fromCp866(bytes.constData(), bytes.size()); }
QByteArray toCp866(const QString& s);

// Single characters: the byte of ch in the code page, or -1 when the page has no such character.
int cp1251Byte(QChar ch);
int cp866Byte(QChar ch);
inline QChar cp1251Char(unsigned char b);
inline QChar cp866Char(unsigned char b);

// Sort key of one character in cp1251 order: its byte, or 256 + code point for characters outside
// the page (they sort after every cp1251 character, among themselves by code point).
int cp1251SortKey(QChar ch);
// Compares two texts by their cp1251 bytes (Ґ A5 < Є AA < Ї AF < І B2 < А C0 ...); <0, 0, >0.
int compareCp1251(const QString& a, const QString& b);
int compareCp1251(const QChar* a, qsizetype na, const QChar* b, qsizetype nb);

}  // namespace text

#include "platform/text/CodecTables.h"

namespace text {
inline QChar cp1251Char(unsigned char b) { return QChar(detail::kCp1251[b]); }
inline QChar cp866Char(unsigned char b) { return QChar(detail::kCp866[b]); }
}  // namespace text
