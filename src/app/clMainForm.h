#pragma once
// The main window: the data folder and the current budget, and the commands that open every other
// part of the program. It owns the two connections: ADOConnection1 on the books (<folder>/NDI) and
// ADOConnection2 on the data folder.

#include "data/clDm.h"

#include <QList>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class ButtonEdit;
class FolderEdit;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace sql {
class Connection;
}

class TfrmMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMainForm(QWidget* parent = nullptr);
    ~TfrmMainForm() override;

    // --- the steps the window runs (called by its events; tests call them directly) ----------
    // First loading of the data folder (on the first showing).
    void FormShow();
    // Connects the folder of edDir and loads the caches. A folder that cannot be connected is
    // reported and leaves the connections, the caches and the field as they were: false.
    bool edDirChange();
    // The budget field's button: the budget picker.
    void cxBudgetPropertiesButtonClick();
    // Leaving the budget field: the current budget row becomes BUDG, VidB and BudgKind.
    void cxBudgetExit();
    // Every activation: the first status panel shows BUDG after its second "-".
    void FormActivate();
    // Writes BUDG and SumK, closes the data sets and the connections. Runs once.
    void FormClose();

    // Commands.
    void btDocumClick();  // the spending-unit question, then the document register
    void btOrderClick();  // orders, for local budgets only
    void btNastrClick();  // the settings window, then the programme classifier
    void openBook(Book book);
    void afterBudgetBookClosed();
    void adjustBooksMenu();  // entries 4 and 5 by cxRiv
    void openHelp();

    // The budget field shows the current budget (or asks to fill the book when it is empty).
    void showCurrentBudget();
    // Runs a command of the window (a button or a menu entry): a budget chosen with the field's
    // button but not yet taken over (the field was not left) is taken over first, so the command
    // works on it. An exception is shown by the standard error box. An empty command does nothing.
    void command(const std::function<void()>& action);

    // The help file beside the program.
    static QString helpPath();

    // --- components --------------------------------------------------------------------------
    std::unique_ptr<sql::Connection> ADOConnection1;  // <folder>/NDI
    std::unique_ptr<sql::Connection> ADOConnection2;  // <folder>

    QPushButton* btKosht;
    QPushButton* btOrder;
    QPushButton* btDistrib;
    QPushButton* btDocum;
    QPushButton* btBooks;
    QPushButton* btFind;
    QPushButton* btExport;
    QPushButton* btImport;
    QPushButton* btService;
    QPushButton* btExit;
    QPushButton* btNastr;
    QMenu* pmKosht;
    QMenu* pmBooks;
    QMenu* pmService;
    QList<QAction*> kosht;    // the estimates menu, 9 entries
    QList<QAction*> books;    // the menu of books, 15 entries, in Book order
    QList<QAction*> service;  // the service menu, 4 entries
    ButtonEdit* cxBudget;
    FolderEdit* edDir;
    QToolButton* dxfPictureButton1;
    static constexpr int kBudgetPanelWidth = 150;
    QLabel* sbPanel1;  // the current budget, and the hints
    QLabel* sbPanel2;  // the version

    // The texts of the window.
    static QString spendingUnitQuestion();
    static const QString kFillBudgets;  // "Заповніть довідник бюджетів"

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    // The folder field's text confirmed: connects it and loads the books when it changed, or
    // always when `evenIfSame` (Enter, the chooser).
    void folderConfirmed(bool evenIfSame);
    // The program's text for the budget field, shown from its start (the code).
    void showBudgetText(const QString& text);
    // Runs the steps of leaving the budget field when they are due.
    void leaveBudgetField();

    QString m_connectedDir;  // the folder the connections stand on, as the field showed it
    bool m_shown = false;
    bool m_closed = false;
    // The budget field was entered, or a budget chosen with its button, since it was last left.
    bool m_budgetPending = false;
};

// The program's main window (set while one exists).
extern TfrmMainForm* frmMainForm;

// The program's version as shown in the status bar.
QString programVersion();
