#pragma once
// The program's interaction: Qt message boxes, file dialogs, modal runs and the two gauge windows.

#include "platform/interaction/Interaction.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPrinter;
class QPrintPreviewDialog;

namespace ia {

class TfrmGauge;
class TfrmGauge1;

class QtInteraction : public Interaction {
public:
    QtInteraction();
    ~QtInteraction() override;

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

    // The gauge windows, or nullptr while they were never needed.
    TfrmGauge* messageWindow() const;
    TfrmGauge1* progressWindow() const;

private:
    TfrmGauge* gauge();
    TfrmGauge1* progress();

    QPointer<TfrmGauge> m_gauge;
    QPointer<TfrmGauge1> m_progress;
};

// Keeps the keyboard where the user left it. Made before a box or a file dialog opens, it remembers
// the focused widget; when destroyed (or told to restore) it gives that widget the focus back if
// it still exists, is shown and is enabled. The dialog takes the focus while it is open, and the
// window under it does not always get it back on its own: typing would then go nowhere until a
// click. The focus comes back as a window's activation brings it, so no field takes it for the
// user leaving another field.
class FocusReturn {
public:
    FocusReturn();
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

    // The widget that had the focus when this was made (nullptr when none had, or it is gone).
    QWidget* widget() const { return m_widget.data(); }
    void restore();

private:
    QPointer<QWidget> m_widget;
};

// The preview window of a document, not yet shown: it draws the laid-out pages on `printer` (set
// up for the document), opens at zoomPercent, is titled with the document's caption, and prints
// the same pages from its print button.
// `doc` and `printer` must outlive the window.
QPrintPreviewDialog* makePreviewDialog(const report::Document& doc, int zoomPercent, QPrinter* printer,
                                       QWidget* parent = nullptr);

// Loads Qt's own Ukrainian texts (standard buttons, file, print and preview dialogs, edit menus)
// once, when the translations are installed on this machine, and the texts of the print dialogs
// that Qt's catalogue lacks. Returns whether Qt's catalogue is in use.
bool installQtTranslations();

// Makes Ukrainian (Ukraine) the default locale, whatever the machine's own (C.UTF-8 included):
// calendars, month and day names and the short date ("06.03.26") of every window follow it.
void useUkrainianLocale();

// A box's text with the old "\r" and "\r\n" line breaks turned into "\n".
QString boxText(const QString& text);

// "Desc|p1;p2|Desc2|p3" as a Qt file dialog filter "Desc (p1 p2);;Desc2 (p3)", every pattern
// made to match without regard to letter case ("*.dbf" -> "*.[dD][bB][fF]").
QString qtFileFilter(const QString& filter);

// The first of `mountPoints` (in name order) that is a removable medium mounted for `user` under
// /media/<user>/ or /run/media/<user>/, or an empty text when none is.
QString firstRemovableMedium(const QStringList& mountPoints, const QString& user);
// The folder a file dialog starts in: "a:" (the old floppy drive) means the first removable medium,
// else `home`; any other start folder is kept.
QString dialogStartFolder(const QString& startDir, const QStringList& mountPoints, const QString& user,
                          const QString& home);

}  // namespace ia
