#pragma once
// The warning manager of the report engine. Every problem met while filling a workbook is logged;
// then, by the manager's mode, the user is asked at once (continue, give up, or stop being asked),
// an error is raised, or the problem is only collected for the list shown at the end.

#include "platform/memdata/MemTable.h"

#include <QFlags>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <stdexcept>

class QObject;
class TWarnManagerNotif;

enum WarnMgrNtf_Rez {
    // The problem does not allow going on: the user only sees an error box and the operation stops.
    wmnrContinueAbort = 0x1,
    // No answer of the user stops the operation.
    wmnrAbortExit = 0x2,
};
Q_DECLARE_FLAGS(WarnMgrNtf_Rez_E, WarnMgrNtf_Rez)
Q_DECLARE_OPERATORS_FOR_FLAGS(WarnMgrNtf_Rez_E)

// The problem text raised in mode 2.
class EWarnManagerError : public std::runtime_error {
public:
    explicit EWarnManagerError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class IWarnMgrNtf {
public:
    virtual ~IWarnMgrNtf() = default;
    // Reports one problem. Type: 0 error, 1 warning, 2 information. Always gives false; stopping
    // the operation raises ia::SilentAbort.
    virtual bool Notify(QObject* sender, int type, WarnMgrNtf_Rez_E flags, const QString& objName, const QString& mes,
                        int reserved, int code) = 0;
    virtual bool IsLogEmpty() const = 0;
    // Shows the collected list and gives back the mode the manager returns to.
    virtual int Finish() = 0;
    virtual TWarnManagerNotif* GetInstance() = 0;
};
using IWarnMgrNtfPtr = std::shared_ptr<IWarnMgrNtf>;

// The log: one row per problem.
class TLogMem : public MemTable {
    Q_OBJECT
public:
    explicit TLogMem(QObject* parent = nullptr);
    void Add(int type, const QString& objName, const QString& mes);
    // Empties the log (its numbering starts again) with the views frozen meanwhile.
    void Clear();
    // "Помилка", "Попередження", "Інформація", or the number.
    static QString TypeText(int type);

private:
    static constexpr int kObjNameWidth = 128;
    static constexpr int kMesWidth = 512;
    qint64 m_nextId = 1;
};

class TWarnManagerNotif : public IWarnMgrNtf {
public:
    enum { ModeAsk = 1, ModeRaise = 2, ModeCollect = 3 };

    explicit TWarnManagerNotif(QWidget* ownerWindow = nullptr);
    ~TWarnManagerNotif() override;

    bool Notify(QObject* sender, int type, WarnMgrNtf_Rez_E flags, const QString& objName, const QString& mes, int reserved,
                int code) override;
    bool IsLogEmpty() const override;
    int Finish() override;
    TWarnManagerNotif* GetInstance() override { return this; }

    void SetMode(int mode);  // sets the mode and the one Finish returns to
    int Mode() const { return m_mode; }
    int InitialMode() const { return m_initialMode; }
    TLogMem* GetLog();  // made on first use
    QWidget* Owner() const { return m_owner; }

    // Caption and description of the list window.
    QString Caption;

    // Box caption and icon of a problem type.
    static QString TypeCaption(int type);

private:
    QPointer<QWidget> m_owner;
    int m_mode = ModeAsk;
    int m_initialMode = ModeAsk;
    std::unique_ptr<TLogMem> m_log;
};
