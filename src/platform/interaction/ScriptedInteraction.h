#pragma once
// The interaction of the tests: questions, three-button boxes and file dialogs are answered from a
// script the test wrote beforehand, modal windows are run by the test's handlers instead of an
// event loop, and everything shown is recorded. A question, file dialog or modal run that the
// script does not cover throws ScriptError with its text, so the test fails saying what was asked.
//
//     ia::ScriptedInteraction ui;              // current until it goes out of scope
//     ui.answer(true);                         // the next Yes/No question gets Yes
//     ui.onModal("TfrmPick", [](QDialog* d) { ...; return QDialog::Accepted; });
//     window.acSaveExecute();
//     EXPECT_EQ(ui.texts(), QStringList{"Збережено"});

#include "platform/interaction/Interaction.h"
#include "platform/report/Document.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <stdexcept>

namespace ia {

// Something the script did not foresee. guarded() lets it through so it reaches the test.
class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class ScriptedInteraction : public Interaction {
public:
    using ModalHandler = std::function<int(QDialog*)>;

    // A box as the user would have seen it: the caption is the one the real box would carry.
    struct Shown {
        BoxKind kind;
        QString caption;
        QString text;
        bool operator==(const Shown&) const = default;
    };
    // A file or folder dialog that was asked for.
    struct FileAsk {
        QString kind;  // "open", "save" or "folder"
        QString caption;
        QString startDir;
        QString filter;
        QString suggestedName;
    };
    // One call of the message and progress windows, in order: the call's name and its text
    // ("showMessageWindow", "addMessageLine", "hideMessageWindow", "showProgress" (the header),
    // "stepProgress", "hideProgress").
    struct WindowCall {
        QString call;
        QString text;
        bool operator==(const WindowCall&) const = default;
    };
    // A print preview that was asked for: the document as laid out and the starting zoom.
    struct Preview {
        report::Document document;
        int zoomPercent = 100;
    };
    struct Progress {
        bool visible = false;
        int min = 0, max = 0, step = 0, position = 0;
        QString header, variable;
    };

    // Installs itself as ui() and puts back the previous one when destroyed.
    ScriptedInteraction();
    ~ScriptedInteraction() override;
    ScriptedInteraction(const ScriptedInteraction&) = delete;
    ScriptedInteraction& operator=(const ScriptedInteraction&) = delete;

    // --- the script, consumed in order
    void answer(bool yes);          // the next warningYesNo / confirmYesNo
    void answerButton(int index);   // the next threeButtons
    void giveFileName(const QString& path);  // the next file or folder dialog; "" cancels it
    // The next modal run that no keyed handler claims.
    void onModal(ModalHandler handler);
    // Every modal run of a window with this objectName or class name (objectName is tried first).
    void onModal(const QString& nameOrClass, ModalHandler handler);
    // True when every queued answer, file name and one-shot handler was used.
    bool scriptDone() const;

    // --- what was shown
    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    void clearShown() { m_shown.clear(); }
    const QList<FileAsk>& fileAsks() const { return m_fileAsks; }
    const QStringList& openedWithShell() const { return m_opened; }
    // Everything that was not scripted, also when the ScriptError was swallowed on the way out.
    const QStringList& unscripted() const { return m_unscripted; }

    const QList<WindowCall>& windowCalls() const { return m_windowCalls; }
    const QStringList& messageLines() const { return m_messageLines; }
    bool messageWindowVisible() const { return m_messageVisible; }
    const Progress& progress() const { return m_progress; }
    // Every preview, in order; none opens a window.
    const QList<Preview>& previews() const { return m_previews; }

    // --- Interaction
    void errorMessage(const QString& text) override;
    void appError(const QString& text) override;
    void message(const QString& text) override;
    void information(const QString& text) override;
    void warning(const QString& text) override;
    bool warningYesNo(const QString& text) override;
    bool confirmYesNo(const QString& text) override;
    void errorBox(const QString& caption, const QString& text) override;
    int threeButtons(const QString& caption, const QString& text, Icon icon, const QStringList& buttons,
                     const QStringList& hints) override;
    QString openFileName(const QString& caption, const QString& startDir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& startDir, const QString& filter,
                         const QString& suggestedName) override;
    QString folderName(const QString& caption, const QString& startDir) override;
    int runModal(QDialog* dialog) override;
    bool openWithShell(const QString& path) override;
    void showMessageWindow(const QString& line) override;
    void addMessageLine(const QString& line) override;
    void hideMessageWindow() override;
    void showProgress(int min, int max, int step, const QString& header) override;
    void stepProgress(const QString& text) override;
    void hideProgress() override;
    void showPreview(const report::Document& doc, int zoomPercent) override;

private:
    struct Answer {
        bool button;  // false: a Yes/No answer
        int value;
    };
    [[noreturn]] void fail(const QString& what);
    bool takeYesNo(const QString& text);
    QString takeFileName(const FileAsk& ask);

    Interaction* m_previous = nullptr;
    std::deque<Answer> m_answers;
    std::deque<QString> m_fileNames;
    std::deque<ModalHandler> m_modalQueue;
    QHash<QString, ModalHandler> m_modalKeyed;
    QList<QPointer<QDialog>> m_modalStack;

    QList<Shown> m_shown;
    QList<FileAsk> m_fileAsks;
    QStringList m_opened;
    QStringList m_unscripted;
    QList<WindowCall> m_windowCalls;
    QStringList m_messageLines;
    bool m_messageVisible = false;
    Progress m_progress;
    QList<Preview> m_previews;
};

}  // namespace ia
