#pragma once
// The search of documents by period, fund and optional criteria. Unlike the register it is not
// bound to one account: every payer account of the budget's kind is searched, and an account is
// only one of the criteria. The documents found go into the data module's working sets and are
// shown as record panels; the window writes nothing.

#include "platform/text/Currency.h"

#include <QDate>
#include <QDialog>
#include <QListView>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariantMap>

#include <utility>

class ButtonEdit;
class DateEdit;
class MemTable;
class MoneyEdit;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTabWidget;
class QToolBar;

namespace fnd {

// The pages of the window, one per working set.
enum class Page { Legal, Financial, Orders };

// The period kinds of cbPeriod, in its order.
enum class PeriodKind { Day, Month, Quarter, Year, Free };

// The optional criteria as their fields hold them. A text criterion applies when its text is not
// empty; the sum when it is not 0.
struct Criteria {
    QString aAccount;  // payer account
    QString bAccount;  // recipient's account
    QString bMfo;      // recipient's bank code (an integer column)
    QString bCode;     // recipient's identification code
    QString Ndoc;      // document number, compared without blanks at either end
    Currency Sum;      // document total
    QString pKekv;     // economic classification code (an integer column)
};

// The two statements of a page and the values both of them take. They differ in their first line
// only, so the count and the sum are always those of the rows listed.
struct Statements {
    QStringList lines;      // every line after the select: table, period, fund, masks, criteria
    QString select;         // the selection of the rows
    QString twin;           // SUM(S) vSum, COUNT(*) vCnt over the same rows
    QVariantMap params;
};

// The account masks of a page: three on the commitment pages, six on the payment page.
QStringList pageMasks(Page page, const QString& vidB);

// Builds the page's pair. `fundText` is the fund field: its first character must be a digit, and a
// bank code or KEKV that applies must be a whole number; otherwise std::invalid_argument, which the
// window shows as a failed load.
Statements buildStatements(Page page, const QDate& from, const QDate& to, const QString& fundText,
                           const QString& vidB, const Criteria& criteria);

// "Кількість документів- 3 на суму- 1234.5": the sum as a plain number, "." and no trailing zeros.
QString statusText(qint64 count, Currency sum);
// The plain number of the status text ("1234.5", "0", "-12").
QString plainAmount(Currency sum);

// The bounds a period kind sets when it is chosen: "Рік" runs from 1 January of the current year to
// today; a month or quarter is the current one; a day and a free period are today.
std::pair<QDate, QDate> kindBounds(PeriodKind kind, const QDate& today);
// The bounds of an item chosen in cbSel: a month (0..11) or quarter (0..3) of the current year, or
// the year of the list's item (from 2005 on) from 1 January to 31 December.
std::pair<QDate, QDate> selectionBounds(PeriodKind kind, int selection, const QDate& today);

// A record panel's layout: per line, labels and the columns whose values follow them.
struct PanelItem {
    QString label;  // shown before the value (may be empty)
    QString field;  // column of the working set (empty: a label alone)
    int width;      // share of the line the value's box takes, in characters
};
using PanelLine = QVector<PanelItem>;
const QVector<PanelLine>& panelLayout(Page page);
// The value of one column of a row as the panel shows it (money with two decimals, dates
// dd.MM.yyyy, NULL and missing columns blank).
QString panelValue(const MemTable& table, int row, const QString& field);
// The texts of a record panel, one per line ("Документ № 12 від 01.02.2009"): the labels and the
// values the delegate paints, in the order of the panel, values without blanks at either end.
QStringList panelTexts(Page page, const MemTable& table, int row);

// Panels visible at once: four on the commitment pages, three on the payment page.
int panelsVisible(Page page);

// Paints one row of a working set as a record panel: label texts and the values in sunken boxes.
class RecordPanelDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    RecordPanelDelegate(Page page, MemTable& table, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The height of a panel, set by the view so that its count of panels fills it.
    void setPanelHeight(int height) { m_height = height; }
    int panelHeight() const { return m_height; }
    // The least height that shows every line.
    int minimumHeight(const QFontMetrics& fm) const;

private:
    Page m_page;
    MemTable& m_table;
    int m_height = 120;
};

// One list of record panels over a working set's model; the panels share the view's height, and
// the current panel follows the working set's current row and drives it.
class RecordPanelView : public QListView {
    Q_OBJECT
public:
    RecordPanelView(Page page, MemTable& table, QWidget* parent = nullptr);
    RecordPanelDelegate* delegate() const { return m_delegate; }
    Page page() const { return m_page; }
    void relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void followTable();
    Page m_page;
    MemTable& m_table;
    RecordPanelDelegate* m_delegate;
    bool m_following = false;
};

}  // namespace fnd

class TfrmFndR_Docum : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFndR_Docum(QWidget* parent = nullptr);
    ~TfrmFndR_Docum() override;

    QToolBar* ToolBar1;
    QAction *acExec, *acHelp, *acExit;

    // --- period and fund
    QComboBox* cbPeriod;
    QLabel* lbSel;  // "на"
    QComboBox* cbSel;
    QLabel *lbSD, *lbFD;  // "з", "по"
    DateEdit *stDa, *FinDA;
    ButtonEdit* cbSK;

    // --- optional criteria
    ButtonEdit* aAccount;
    QLineEdit* bAccount;
    QLineEdit* bMfo;
    QLineEdit* bCode;
    QLineEdit* Ndoc;
    MoneyEdit* Sum;
    QLineEdit* pKekv;
    QLineEdit* Nzp;  // shown, never searched

    QTabWidget* PageControl1;  // TabSheet1..3
    fnd::RecordPanelView *viewZU, *viewZF, *viewZP;
    QStatusBar* StatusBar1;
    QLabel* panelHint;   // first panel: hints
    QLabel* panelTotal;  // second panel: count and total of the last search

    // Opening: first page, period "День", the fund of the fund cache, the accounts of that fund.
    void FormShow();
    void cbPeriodChange();
    void cbSelChange();
    // Leaving the fund field.
    void cbSKExit();
    void cbSKButtonClick();
    void aAccountButtonClick();
    // Search on the active page.
    void acExecExecute();
    void acHelpExecute();
    void acExitExecute();

    fnd::Page activePage() const;
    fnd::PeriodKind periodKind() const;
    fnd::Criteria criteria() const;
    MemTable& pageSet(fnd::Page page) const;

protected:
    void done(int r) override;

private:
    void reloadAccounts();
    void closeSets();
    bool m_closed = false;
};

// Creates the window, shows it modally and frees it.
void ShowFndR_Docum();
