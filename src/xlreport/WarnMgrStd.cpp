/*
 * Logs the problems met during an operation and decides what each one does to it. Notify writes a
 * row to the log first, then by the mode asks the user, throws, or does nothing more. An answer
 * can switch the manager from asking to collecting, and Finish then shows the list, empties it and
 * restores the mode given to SetMode. Stopping is done by exceptions, so callers of Notify must
 * let them pass.
 */
#include "xlreport/WarnMgrStd.h"

#include "xlreport/Comm.h"
#include "xlreport/clMesLog.h"

#include "platform/interaction/Interaction.h"

#include <QTime>

EWarnManagerError::EWarnManagerError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

// ---- TLogMem ------------------------------------------------------------------------------------

TLogMem::TLogMem(QObject* parent) : MemTable(parent) {
    // The time of day is kept as its text: the table knows no time-only values, and the list shows
    // nothing but "hh:mm:ss.zzz".
    setFields({{QStringLiteral("ID"), MemField::Integer},
               {QStringLiteral("Type"), MemField::Integer},
               {QStringLiteral("Time"), MemField::Text, 12},
               {QStringLiteral("ObjName"), MemField::Text, kObjNameWidth},
               {QStringLiteral("Mes"), MemField::Text, kMesWidth}});
}

// The values must follow the order of the fields set in the constructor.
void TLogMem::Add(int type, const QString& objName, const QString& mes) {
    // The list keeps 128 characters of the operation and 512 of the message, as its columns are
    // declared: a longer one is listed by its head. The list is for reading only; nothing is
    // stored from it.
    appendRow({m_nextId++, type, QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")), objName.left(kObjNameWidth),
               mes.left(kMesWidth)});
}

void TLogMem::Clear() {
    FreezeGuard frozen(*this);
    clear();
    m_nextId = 1;
}

// Wording for one row; an unknown type shows as its number, while TypeCaption treats it as an
// error.
QString TLogMem::TypeText(int type) {
    switch (type) {
    case 0: return QStringLiteral("Помилка");
    case 1: return QStringLiteral("Попередження");
    case 2: return QStringLiteral("Інформація");
    default: return QString::number(type);
    }
}

// ---- TWarnManagerNotif -----------------------------------------------------------------------------

TWarnManagerNotif::TWarnManagerNotif(QWidget* ownerWindow) : m_owner(ownerWindow) {}

TWarnManagerNotif::~TWarnManagerNotif() = default;

QString TWarnManagerNotif::TypeCaption(int type) {
    switch (type) {
    case 1: return QStringLiteral("Зауваження");
    case 2: return QStringLiteral("Інформація");
    default: return QStringLiteral("Помилка");
    }
}

namespace {

ia::Icon typeIcon(int type) {
    switch (type) {
    case 1: return ia::Icon::Warning;
    case 2: return ia::Icon::Information;
    default: return ia::Icon::Error;
    }
}

}  // namespace

bool TWarnManagerNotif::Notify(QObject* sender, int type, WarnMgrNtf_Rez_E flags, const QString& objName,
                               const QString& mes, int reserved, int code) {
    (void)sender;
    (void)reserved;
    (void)code;
    // The row is added before the mode is looked at, so a problem that ends in an exception is
    // logged too.
    GetLog()->Add(type, objName, CrLfToSpace(mes));
    const QString text = objName.isEmpty() ? mes : objName + QStringLiteral("\r\n") + mes;
    switch (m_mode) {
    case ModeAsk:
        // There is nothing to choose here, so a plain error box replaces the question.
        if (flags.testFlag(wmnrContinueAbort)) {
            ErrorBox(m_owner, text);
            if (!flags.testFlag(wmnrAbortExit))
                throw ia::SilentAbort();
        } else {
            // The layout lends only its result numbers; the captions are replaced. So 3 means
            // continue, 4 give up and 5 stop asking.
            const int answer = ButtonMessageBox(
                VisibleFormHandle(m_owner), text, TypeCaption(type), typeIcon(type), MsgButtons::AbortRetryIgnore,
                {biInformation, biError, biWarning},
                {QStringLiteral("Продовжити виконання, незважаючи на несправність та її наслідки"),
                 QStringLiteral("Відмовитись від виконання операції"),
                 QStringLiteral("Не показувати одиничних повідомлень.\nВивести тільки заключний список несправностей")},
                {QStringLiteral("Продовжити"), QStringLiteral("Відмовитись"), QStringLiteral("Не турбувати")});
            if (answer == 4 && !flags.testFlag(wmnrAbortExit))
                throw ia::SilentAbort();
            // Later problems are only logged, until Finish restores the initial mode.
            if (answer == 5)
                m_mode = ModeCollect;
        }
        break;
    case ModeRaise:
        // The line break between operation and message becomes a blank, giving a text of one line.
        throw EWarnManagerError(CrLfToSpace(text));
    default:
        break;
    }
    return false;
}

// Asking does not create the log; one not yet made counts as empty.
bool TWarnManagerNotif::IsLogEmpty() const { return !m_log || m_log->isEmpty(); }

// Only collecting shows and empties the list; in the other modes the rows stay.
int TWarnManagerNotif::Finish() {
    if (m_log && m_mode == ModeCollect) {
        {
            // The inner block destroys the window, which was given a pointer to the log, before
            // the log is cleared.
            TFrmMesLog list(m_owner, m_log.get(), Caption);
            list.setWindowTitle(Caption);
            list.ShowIfNotEmpty();
        }
        m_log->Clear();
    }
    m_mode = m_initialMode;
    return m_mode;
}

void TWarnManagerNotif::SetMode(int mode) {
    m_mode = mode;
    m_initialMode = mode;
}

// The manager owns the log; the pointer is good only as long as the manager lives.
TLogMem* TWarnManagerNotif::GetLog() {
    if (!m_log)
        m_log = std::make_unique<TLogMem>();
    return m_log.get();
}
