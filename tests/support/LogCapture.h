#pragma once
// What the program writes in its log (Qt's message handler) while an object of this class lives:
// the technical texts that the user's boxes leave out.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class LogCapture {
public:
    LogCapture() {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) {
        if (s_current)
            s_current->m_lines << text;
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
    static inline LogCapture* s_current = nullptr;
};
