#pragma once
// TXBase: writes the records of an existing dBase III table (and its .dbt memo file) in place,
// record by record, the way the distribution export fills its exchange file: Append a blank
// record, GotoRecord(RecordCount), SetFieldByName for each field, Post.
//
// It works on the file's bytes and nothing else: values are written as given (the export passes
// cp866 text), the header's date is left as it was and no end-of-file byte follows appended
// records. Record numbers count every record, deleted ones included, as the header does.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include "platform/text/UserError.h"

#include <functional>
#include <stdexcept>

class EXBaseException : public std::runtime_error, public text::UserError {
public:
    // `userText`: the Ukrainian words for the box; without them the box says the action failed.
    // `cannotWrite`: the file's bytes could not all be written (text::UserError::isWriteFailure).
    explicit EXBaseException(const QString& message, const QString& userText = QString(), bool cannotWrite = false);
    const QString& message() const { return m_message; }
    QString userMessage() const override;
    bool isWriteFailure() const override { return m_cannotWrite; }

private:
    QString m_message;
    QString m_user;
    bool m_cannotWrite = false;
};

class TXBase;
using TXBChangeEvent = std::function<void(TXBase* sender, bool& allowed)>;
using TXBDeleteEvent = std::function<void(TXBase* sender, bool& allowed)>;
using TXBNotifyEvent = std::function<void(TXBase* sender)>;

class TXBase : public QObject {
public:
    // The storage the component keeps per table; larger tables are refused when opened.
    static constexpr int kMaxFields = 128;
    static constexpr int kMaxRecordLength = 4000;
    static constexpr int kMemoBlock = 512;

    explicit TXBase(QObject* owner = nullptr);
    ~TXBase() override;

    // The path without the file's extension is kept; reading gives it with ".dbf".
    QString Filename() const;
    void setFilename(const QString& name);

    bool Active() const { return m_fd >= 0; }
    void setActive(bool active);

    int Recno() const { return m_recno; }
    int RecordCount() const { return m_recordCount; }
    int FieldCount() const { return m_fieldCount; }
    bool Bof() const { return m_recno == 1; }
    bool Eof() const { return m_recno == m_recordCount; }
    bool Modified() const { return m_modified; }

    bool Deleted() const;
    void setDeleted(bool deleted);

    const TXBChangeEvent& OnChanging() const { return m_onChanging; }
    void setOnChanging(TXBChangeEvent handler) { m_onChanging = std::move(handler); }
    const TXBDeleteEvent& OnDeleting() const { return m_onDeleting; }
    void setOnDeleting(TXBDeleteEvent handler) { m_onDeleting = std::move(handler); }
    const TXBNotifyEvent& OnAppended() const { return m_onAppended; }
    void setOnAppended(TXBNotifyEvent handler) { m_onAppended = std::move(handler); }

    // Name of field n (from 1), upper-cased.
    QString FieldName(int n) const;

    void GotoRecord(int recNo);
    void Append();
    // Bytes are written unchanged; text is written in cp1251.
    void SetFieldByName(const QString& name, const QByteArray& value);
    void SetFieldByName(const QString& name, const QString& value);
    void Post();

private:
    struct FieldDef {
        QByteArray name;  // upper-cased, without the zero byte
        char type = 'C';
        int length = 0;
        int decimals = 0;
        int position = 0;  // from 1; position 1 is the deletion mark
    };

    void open();
    void close();
    void readHeader();
    void readRecord();
    void writeRecord();
    void setPlainField(int n, const QByteArray& value);
    void setMemoField(int n, const QByteArray& text);
    void requireOpen() const;

    QString m_name;  // without extension
    int m_fd = -1;
    int m_memoFd = -1;
    QByteArray m_header;  // the 32 bytes as read
    QVector<FieldDef> m_fields;
    int m_fieldCount = 0;
    int m_headerLength = 0;
    int m_recordLength = 0;
    int m_recordCount = 0;
    int m_recno = 0;
    QByteArray m_buffer;
    QByteArray m_memoHeader;  // block 0 of the memo file
    quint32 m_nextMemoBlock = 0;
    bool m_modified = false;
    TXBChangeEvent m_onChanging;
    TXBDeleteEvent m_onDeleting;
    TXBNotifyEvent m_onAppended;
};
