#pragma once
// TDBF: creates an empty dBase III table from field descriptions given in code and sets its
// code-page byte; used where a table's layout is fixed by the program rather than by a template.
// Every refusal and every file error is raised as ED with the user's (Russian) text.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <stdexcept>

class ED : public std::runtime_error {
public:
    explicit ED(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class TDBF : public QObject {
public:
    // FieldType of AddFieldDefs.
    enum : quint8 { ftLogical = 0, ftDate = 1, ftFloat = 2, ftNumeric = 3, ftCharacter = 4 };
    // Kind of SetCodePage: byte 29 "W" (Windows ANSI), "&" (DOS 866) or 0.
    enum : quint8 { cpWindows = 0, cpDos = 1, cpNone = 2 };

    explicit TDBF(QObject* owner = nullptr);
    ~TDBF() override;

    bool Exclusive() const { return m_exclusive; }
    void setExclusive(bool exclusive);
    QString TableName() const { return m_tableName; }
    void setTableName(const QString& name);
    bool IsOpen() const { return m_open; }

    void AddFieldDefs(const QString& Name, quint8 FieldType, quint8 Size, quint8 FldPrecision);
    void CreateTable();
    void SetCodePage(quint8 Kind);
    void Open();
    void Close();
    void Reopen();

private:
    void closeFile();
    void writeHeader();
    void readHeader();

    bool m_exclusive = false;
    QString m_tableName;
    QByteArray m_header;              // 32 bytes
    QVector<QByteArray> m_fieldDefs;  // 32 bytes each
    int m_fd = -1;
    bool m_open = false;
    quint8 m_codePage = cpNone;
    qint64 m_recordCount = 0;
    qint64 m_recno = 0;
    QByteArray m_record;
};
