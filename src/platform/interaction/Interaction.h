#pragma once
// Every conversation with the user goes through the current Interaction: message boxes, questions,
// file and folder dialogs, modal window runs, print previews, opening a file with the desktop, and
// the message and progress windows. The program uses QtInteraction; tests install a
// ScriptedInteraction that answers from a queue and records what was shown.

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

class QDialog;
class QWidget;

namespace report {
class Document;
}

namespace ia {

enum class BoxKind {
    Error,        // ErrorMessage: caption "Error", error icon, OK
    AppError,     // the application's standard error box: caption = application title, error icon
    Message,      // plain message: caption = application title, OK
    Information,  // caption "Information"
    Warning,      // warning question, Yes / No, caption "Warning"
    WarningNote,  // a warning that asks nothing: caption "Warning", warning icon, OK
    Confirm,      // question icon, Yes / No, caption "Confirm"
    ErrorBox,     // error icon with a caption given by the caller
    ThreeButton,  // caller's caption, icon, button texts and hints
};

enum class Icon { None, Information, Warning, Error, Question };

// Thrown to leave an action quietly (the user cancelled): guarded() shows nothing for it.
struct SilentAbort : std::exception {
    const char* what() const noexcept override { return "aborted"; }
};

class Interaction {
public:
    virtual ~Interaction() = default;

    // Boxes. Texts may hold "\r" (or "\r\n") line breaks.
    virtual void errorMessage(const QString& text) = 0;
    virtual void appError(const QString& text) = 0;  // a full stop is added when text ends in a letter or digit
    virtual void message(const QString& text) = 0;
    virtual void information(const QString& text) = 0;
    // A warning that asks nothing (something was found amiss and the work goes on). An interaction
    // that has no such box shows it as a plain message.
    virtual void warning(const QString& text) { message(text); }
    virtual bool warningYesNo(const QString& text) = 0;  // true = Yes
    virtual bool confirmYesNo(const QString& text) = 0;  // true = Yes
    virtual void errorBox(const QString& caption, const QString& text) = 0;
    // Our own button captions and hints; no Escape or close answer. Returns the chosen button's
    // index (0-based).
    virtual int threeButtons(const QString& caption, const QString& text, Icon icon,
                             const QStringList& buttons, const QStringList& hints) = 0;

    // File and folder dialogs: the original's filter syntax "Desc|p1;p2|Desc2|p3", patterns matched
    // without regard to case; a start folder "a:" means the first mounted removable medium.
    // An empty result means the user cancelled.
    virtual QString openFileName(const QString& caption, const QString& startDir, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& startDir, const QString& filter,
                                 const QString& suggestedName) = 0;
    virtual QString folderName(const QString& caption, const QString& startDir) = 0;

    // Runs a window modally and returns its result code (QDialog::Accepted / Rejected).
    virtual int runModal(QDialog* dialog) = 0;

    // Opens a file with the desktop's default application (a filled workbook, the help file), or a
    // web address ("https://…") with its browser. False when the desktop has nothing to open it
    // with.
    virtual bool openWithShell(const QString& path) = 0;

    // The borderless stay-on-top message window (a list of lines) and progress window.
    virtual void showMessageWindow(const QString& line) = 0;  // clears, then one line
    virtual void addMessageLine(const QString& line) = 0;
    virtual void hideMessageWindow() = 0;
    virtual void showProgress(int min, int max, int step, const QString& header) = 0;
    virtual void stepProgress(const QString& text) = 0;
    virtual void hideProgress() = 0;

    // The modal print preview of a laid-out document, opening at zoomPercent; the user pages
    // through it, chooses and sets up the printer and prints from it. Returns when it is closed.
    // An interaction that was written without previews refuses rather than silently showing nothing.
    virtual void showPreview(const report::Document& doc, int zoomPercent) {
        (void)doc;
        (void)zoomPercent;
        throw std::logic_error("this interaction cannot show a print preview");
    }
};

// Stands in for the current interaction for as long as it lives: it is installed when made, passes
// everything on to the interaction that was current then (inner()), and puts back what was installed
// before it when it goes. A subclass overrides what it treats otherwise (counts, holds back,
// refuses).
class ForwardingInteraction : public Interaction {
public:
    ForwardingInteraction();
    ~ForwardingInteraction() override;
    ForwardingInteraction(const ForwardingInteraction&) = delete;
    ForwardingInteraction& operator=(const ForwardingInteraction&) = delete;

    Interaction& inner() const { return m_inner; }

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
    Interaction& m_inner;
    Interaction* m_installed;
};

// The current interaction (a QtInteraction unless a test installed another).
Interaction& ui();
// Installs `i` (not owned) as the current interaction; nullptr restores the default one.
void setUi(Interaction* i);
// What setUi installed last (nullptr while the default one is current).
Interaction* installedUi();

// The caption of the application's own boxes: the application's display name.
QString applicationTitle();

// The text of the application's standard error box: a full stop is added when the text ends in a
// letter or a digit.
QString appErrorText(const QString& text);

// Runs an action handler; an exception that leaves it is shown by the application's standard
// error box with its text for the user (text::userMessageOf: a layer's Ukrainian text, never its
// technical one). SilentAbort shows nothing. Returns false when the handler threw.
bool guarded(const std::function<void()>& handler);

// What the program keeps for the length of one action of the user: `scope` is called before
// guarded() runs a handler, and what it gives is dropped when the handler is done. The program sets
// one that notes the tables an action reads cut short, so that a print made of them can say so.
// Null (the default) for none.
void setActionScope(std::function<std::shared_ptr<void>()> scope);

}  // namespace ia
