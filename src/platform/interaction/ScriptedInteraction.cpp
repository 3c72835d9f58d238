#include "platform/interaction/ScriptedInteraction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>

namespace ia {

ScriptError::ScriptError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

ScriptedInteraction::ScriptedInteraction() : m_previous(installedUi()) { setUi(this); }

ScriptedInteraction::~ScriptedInteraction() {
    if (installedUi() == this)
        setUi(m_previous);
}

void ScriptedInteraction::answer(bool yes) { m_answers.push_back({false, yes ? 1 : 0}); }

void ScriptedInteraction::answerButton(int index) { m_answers.push_back({true, index}); }

void ScriptedInteraction::giveFileName(const QString& path) { m_fileNames.push_back(path); }

void ScriptedInteraction::onModal(ModalHandler handler) { m_modalQueue.push_back(std::move(handler)); }

void ScriptedInteraction::onModal(const QString& nameOrClass, ModalHandler handler) {
    m_modalKeyed.insert(nameOrClass, std::move(handler));
}

bool ScriptedInteraction::scriptDone() const {
    return m_answers.empty() && m_fileNames.empty() && m_modalQueue.empty();
}

QStringList ScriptedInteraction::texts() const {
    QStringList result;
    for (const Shown& s : m_shown)
        result << s.text;
    return result;
}

void ScriptedInteraction::fail(const QString& what) {
    m_unscripted << what;
    throw ScriptError(what);
}

bool ScriptedInteraction::takeYesNo(const QString& text) {
    if (m_answers.empty())
        fail(QStringLiteral("unscripted question: ") + text);
    const Answer a = m_answers.front();
    if (a.button)
        fail(QStringLiteral("a button number was scripted, a Yes/No question came: ") + text);
    m_answers.pop_front();
    return a.value != 0;
}

QString ScriptedInteraction::takeFileName(const FileAsk& ask) {
    m_fileAsks << ask;
    if (m_fileNames.empty())
        fail(QStringLiteral("unscripted %1 dialog: %2").arg(ask.kind, ask.caption));
    QString name = m_fileNames.front();
    m_fileNames.pop_front();
    return name;
}

void ScriptedInteraction::errorMessage(const QString& text) {
    m_shown << Shown{BoxKind::Error, QStringLiteral("Error"), text};
}

void ScriptedInteraction::appError(const QString& text) {
    m_shown << Shown{BoxKind::AppError, applicationTitle(), appErrorText(text)};
}

void ScriptedInteraction::message(const QString& text) {
    m_shown << Shown{BoxKind::Message, applicationTitle(), text};
}

void ScriptedInteraction::information(const QString& text) {
    m_shown << Shown{BoxKind::Information, QStringLiteral("Information"), text};
}

void ScriptedInteraction::warning(const QString& text) {
    m_shown << Shown{BoxKind::WarningNote, QStringLiteral("Warning"), text};
}

bool ScriptedInteraction::warningYesNo(const QString& text) {
    m_shown << Shown{BoxKind::Warning, QStringLiteral("Warning"), text};
    return takeYesNo(text);
}

bool ScriptedInteraction::confirmYesNo(const QString& text) {
    m_shown << Shown{BoxKind::Confirm, QStringLiteral("Confirm"), text};
    return takeYesNo(text);
}

void ScriptedInteraction::errorBox(const QString& caption, const QString& text) {
    m_shown << Shown{BoxKind::ErrorBox, caption, text};
}

int ScriptedInteraction::threeButtons(const QString& caption, const QString& text, Icon, const QStringList& buttons,
                                      const QStringList&) {
    m_shown << Shown{BoxKind::ThreeButton, caption, text};
    if (m_answers.empty())
        fail(QStringLiteral("unscripted question: ") + text);
    const Answer a = m_answers.front();
    if (!a.button)
        fail(QStringLiteral("a Yes/No answer was scripted, a box of buttons came: ") + text);
    if (a.value < 0 || a.value >= buttons.size())
        fail(QStringLiteral("scripted button %1 does not exist (%2 buttons): %3").arg(a.value).arg(buttons.size()).arg(text));
    m_answers.pop_front();
    return a.value;
}

QString ScriptedInteraction::openFileName(const QString& caption, const QString& startDir, const QString& filter) {
    return takeFileName({QStringLiteral("open"), caption, startDir, filter, {}});
}

QString ScriptedInteraction::saveFileName(const QString& caption, const QString& startDir, const QString& filter,
                                          const QString& suggestedName) {
    return takeFileName({QStringLiteral("save"), caption, startDir, filter, suggestedName});
}

QString ScriptedInteraction::folderName(const QString& caption, const QString& startDir) {
    return takeFileName({QStringLiteral("folder"), caption, startDir, {}, {}});
}

int ScriptedInteraction::runModal(QDialog* dialog) {
    const QString name = dialog->objectName();
    const QString className = QString::fromLatin1(dialog->metaObject()->className());
    ModalHandler handler;
    if (!name.isEmpty() && m_modalKeyed.contains(name))
        handler = m_modalKeyed.value(name);
    else if (m_modalKeyed.contains(className))
        handler = m_modalKeyed.value(className);
    else if (!m_modalQueue.empty()) {
        handler = std::move(m_modalQueue.front());
        m_modalQueue.pop_front();
    } else {
        fail(QStringLiteral("unscripted modal window: %1 \"%2\" (%3)")
                 .arg(className, dialog->windowTitle(), name));
    }

    // The handler may close the window for good (delete-on-close), so nothing below trusts `dialog`.
    const QPointer<QDialog> guard(dialog);
    const QPointer<QWidget> parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    m_modalStack.push_back(dialog);
    int result = QDialog::Rejected;
    try {
        result = handler(dialog);
    } catch (...) {
        m_modalStack.pop_back();
        throw;
    }
    m_modalStack.pop_back();
    if (guard)
        guard->setResult(result);

    // The window below becomes active again when a modal window closes; windows that refresh
    // themselves on activation rely on it.
    QWidget* below = nullptr;
    while (!m_modalStack.isEmpty() && !below) {
        below = m_modalStack.back().data();
        if (!below)
            m_modalStack.pop_back();
    }
    if (!below)
        below = parent.data();
    if (below) {
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(below, &activate);
    }
    return result;
}

bool ScriptedInteraction::openWithShell(const QString& path) {
    m_opened << path;
    return true;
}

void ScriptedInteraction::showMessageWindow(const QString& line) {
    m_windowCalls << WindowCall{QStringLiteral("showMessageWindow"), line};
    m_messageLines = QStringList{line};
    m_messageVisible = true;
}

void ScriptedInteraction::addMessageLine(const QString& line) {
    m_windowCalls << WindowCall{QStringLiteral("addMessageLine"), line};
    m_messageLines << line;
}

void ScriptedInteraction::hideMessageWindow() {
    m_windowCalls << WindowCall{QStringLiteral("hideMessageWindow"), {}};
    m_messageVisible = false;
}

void ScriptedInteraction::showProgress(int min, int max, int step, const QString& header) {
    m_windowCalls << WindowCall{QStringLiteral("showProgress"), header};
    m_progress = Progress{true, min, max, step, min, header, {}};
}

void ScriptedInteraction::stepProgress(const QString& text) {
    m_windowCalls << WindowCall{QStringLiteral("stepProgress"), text};
    m_progress.variable = text;
    m_progress.position = qMin(m_progress.position + m_progress.step, m_progress.max);
}

void ScriptedInteraction::hideProgress() {
    m_windowCalls << WindowCall{QStringLiteral("hideProgress"), {}};
    m_progress.visible = false;
}

void ScriptedInteraction::showPreview(const report::Document& doc, int zoomPercent) {
    m_previews << Preview{doc, zoomPercent};
}

}  // namespace ia
