/*
 * Searches one of three document tables by period, fund and optional criteria, and shows the rows
 * found as painted record panels. The window's fields are gathered into a Criteria value, and
 * buildStatements turns them into a row selection and a matching total that take the same
 * parameters. The rows are loaded into a working set of the data module dm, which both the panel
 * view and its delegate read by reference, so the sets must outlive the window. The current row is
 * kept in step both ways between view and set. FormShow has to run before the window is shown
 * modally, because it fills the period and fund fields. Closing the window empties the three sets.
 */
#include "exchange/clFndR_Docum.h"

#include "data/Helpers.h"
#include "data/Progress.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "documents/clR_Docum.h"
#include "exchange/clFndR_DocumHlp.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/memdata/MemTableModel.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/StatusHints.h"
#include "platform/widgets/ToolBars.h"
#include "refbooks/clAcc.h"
#include "refbooks/clBookFrame.h"
#include "refbooks/clRSK.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace fnd {
namespace {

const QString kNoPeriod = QStringLiteral("Потрібно задати період або дату для пошуку документів!");
// Serves both the account list and the search itself when a load fails.
const QString kLoadError = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");

// The position in the list is the selection that selectionBounds takes: "Січень" is 0 and
// "Грудень" is 11, so the order must not change.
const QStringList kMonths = {"Січень", "Лютий",    "Березень", "Квітень",  "Травень",  "Червень",
                             "Липень", "Серпень",  "Вересень", "Жовтень",  "Листопад", "Грудень"};
// Also used by position, 0 to 3.
const QStringList kQuarters = {"I квартал", "ІІ квартал", "ІІІ квартал", "ІV квартал"};

QString loadingText(Page page) {
    switch (page) {
    case Page::Legal: return QStringLiteral("Виконується завантаження юридичних зобов\"язань");
    case Page::Financial: return QStringLiteral("Виконується завантаження фінансових зобов\"язань");
    case Page::Orders: break;
    }
    return QStringLiteral("Виконується завантаження платіжних документів");
}

// A criterion compared with an integer column: the text must be a whole number (blanks around it
// aside), as the column's type asks.
qint64 wholeNumber(const QString& text, const char* what) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // Text of blanks alone ends here too: it is not empty, so its criterion applies, but nothing
    // is left to convert after trimming. " 12 " passes as 12.
    if (!ok)
        throw std::invalid_argument(std::string(what) + " is not a whole number: " + text.toStdString());
    return n;
}

}  // namespace

// The commitment pages take the first three of the masks, so the order in which accountMasks
// returns them matters here.
QStringList pageMasks(Page page, const QString& vidB) {
    const QStringList all = accountMasks(vidB);
    return page == Page::Orders ? all : all.mid(0, 3);
}

// Builds the text from "FROM" downwards as a list of lines and puts each value into the parameters
// under the name its line uses. Only table names, column names and parameter names go into the
// text; what the user typed travels as parameters. The two statements are made at the end by
// putting different first lines before the same rest.
Statements buildStatements(Page page, const QDate& from, const QDate& to, const QString& fundText,
                           const QString& vidB, const Criteria& c) {
    const bool orders = page == Page::Orders;
    const QString table = page == Page::Legal ? QStringLiteral("URZB") : page == Page::Financial ? QStringLiteral("FINZB")
                                                                                                 : QStringLiteral("QV");
    // The payment table names its columns differently from the two commitment tables, so each line
    // below that touches such a column has to pick the name by page.
    const QString date = orders ? QStringLiteral("DA") : QStringLiteral("DATER");
    const QString account = orders ? QStringLiteral("NLSA") : QStringLiteral("RRAX");

    Statements s;
    QVariantMap& p = s.params;
    bool fundOk = false;
    // Only the first character counts: "2 abc" searches fund 2, while a leading blank makes the
    // conversion fail and the search is refused.
    const int fund = fundText.left(1).toInt(&fundOk);
    if (fundText.isEmpty() || !fundOk)
        throw std::invalid_argument("the fund field holds no digit: " + fundText.toStdString());

    s.lines << QStringLiteral("FROM ") + table;
    // Both bounds are inclusive, so a single day is searched by passing the same date twice.
    s.lines << QStringLiteral("WHERE %1 >= :stDA and %1 <= :finDA").arg(date);
    p.insert(QStringLiteral("stDA"), from);
    p.insert(QStringLiteral("finDA"), to);
    s.lines << QStringLiteral("and SK = :cbSK");
    p.insert(QStringLiteral("cbSK"), fund);
    const QStringList masks = pageMasks(page, vidB);
    QStringList likes;
    // Parameter names count from 1. With three masks on a commitment page the line becomes "and
    // (RRAX like :pa1NLSA or RRAX like :pa2NLSA or RRAX like :pa3NLSA)".
    for (int i = 0; i < masks.size(); ++i) {
        const QString name = QStringLiteral("pa%1NLSA").arg(i + 1);
        likes << QStringLiteral("%1 like :%2").arg(account, name);
        p.insert(name, masks[i]);
    }
    // The parentheses are needed because "and" binds tighter than "or" in SQL; without them the
    // second and later masks would match rows outside the period and fund.
    s.lines << QStringLiteral("and (") + likes.join(QStringLiteral(" or ")) + u')';

    // One line per criterion in a fixed order, empty when the criterion does not apply.
    auto criterion = [&](bool applies, const QString& line, const QString& name, const QVariant& value) {
        // A parameter is added only together with its line, so the map never holds a name that the
        // text lacks. The empty line in the other case keeps positions fixed: four lines come
        // before the criteria and seven criteria follow, so the KEKV line is at index 10 whatever
        // else is filled in.
        if (applies) {
            s.lines << line;
            p.insert(name, value);
        } else {
            s.lines << QString();
        }
    };
    criterion(!c.aAccount.isEmpty(), QStringLiteral("and %1 =:aAccount").arg(account), QStringLiteral("aAccount"),
              c.aAccount);
    criterion(page != Page::Legal && !c.bAccount.isEmpty(), QStringLiteral("and NLSK =:bAccount"),
              QStringLiteral("bAccount"), c.bAccount);
    // The condition is worked out beforehand because C++ evaluates the arguments before the call:
    // an unconditional wholeNumber would throw on an empty field even though the criterion does
    // not apply. The legal page leaves out this criterion and the recipient's account.
    const bool mfo = page != Page::Legal && !c.bMfo.isEmpty();
    criterion(mfo, orders ? QStringLiteral("and MFO =:bMfo") : QStringLiteral("and MFOK =:bMfo"),
              QStringLiteral("bMfo"), mfo ? QVariant(wholeNumber(c.bMfo, "bank code")) : QVariant());
    criterion(!c.bCode.isEmpty(), orders ? QStringLiteral("and KOKPO =:bCode") : QStringLiteral("and EDRPOUK =:bCode"),
              QStringLiteral("bCode"), c.bCode);
    // The column is trimmed in the SQL and the typed text here, so " 12" finds a document stored
    // as "12 ".
    const QString nDoc = c.Ndoc.trimmed();
    criterion(!c.Ndoc.isEmpty(), orders ? QStringLiteral("and Trim(ND) =:nDoc") : QStringLiteral("and Trim(NDOC) =:nDoc"),
              QStringLiteral("nDoc"), nDoc);
    // Amounts are kept with two decimals: the total is compared exactly at that precision.
    criterion(!c.Sum.isZero(), QStringLiteral("and S =:Sum"), QStringLiteral("Sum"),
              QVariant::fromValue(c.Sum.rounded(2)));
    // The payment page ignores this field, whatever it holds; there the text is not even checked
    // for being a number.
    const bool kekv = !orders && !c.pKekv.isEmpty();
    criterion(kekv, QStringLiteral("and KEKV =:pKekv"), QStringLiteral("pKekv"),
              kekv ? QVariant(wholeNumber(c.pKekv, "KEKV")) : QVariant());

    // Empty lines stay in the text, where SQL treats them as white space. The names vSum and vCnt
    // are read back by acExecExecute and must be changed in both places.
    const QString rest = s.lines.join(u'\n');
    s.select = QStringLiteral("SELECT *\n") + rest;
    s.twin = QStringLiteral("SELECT SUM(S) vSum, COUNT(*) vCnt\n") + rest;
    return s;
}

// Strips zeros from the four-decimal text and then a point left at the end: "1234.5000" becomes
// "1234.5", and "100.0000" becomes "100." and then "100". The point stops the loop, which keeps
// the zeros of the whole part.
QString plainAmount(Currency sum) {
    QString t = sum.toString(4);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    // A negative amount that shows as zero at four decimals would otherwise keep its sign.
    return t == u"-0" ? QStringLiteral("0") : t;
}

QString statusText(qint64 count, Currency sum) {
    return QStringLiteral("Кількість документів- %1 на суму- %2").arg(count).arg(plainAmount(sum));
}

// Turns today into the selection number that selectionBounds expects. On 20 May the month is 5 - 1
// = 4 and the quarter is (5 - 1) / 3 = 1, the second one, since both count from 0.
std::pair<QDate, QDate> kindBounds(PeriodKind kind, const QDate& today) {
    switch (kind) {
    case PeriodKind::Month: return selectionBounds(kind, today.month() - 1, today);
    case PeriodKind::Quarter: return selectionBounds(kind, (today.month() - 1) / 3, today);
    // Unlike the register, the year kind searches up to today.
    case PeriodKind::Year: return {QDate(today.year(), 1, 1), today};
    case PeriodKind::Day:
    case PeriodKind::Free: break;
    }
    return {today, today};
}

std::pair<QDate, QDate> selectionBounds(PeriodKind kind, int selection, const QDate& today) {
    switch (kind) {
    case PeriodKind::Month: return docs::periodBounds(docs::PeriodKind::Month, selection, today);
    case PeriodKind::Quarter: return docs::periodBounds(docs::PeriodKind::Quarter, selection, today);
    case PeriodKind::Year: return docs::periodBounds(docs::PeriodKind::Year, selection, today);
    case PeriodKind::Day:
    case PeriodKind::Free: break;
    }
    // The two functions call each other, but not endlessly: only the day and free kinds get here,
    // and kindBounds answers those itself with today.
    return kindBounds(kind, today);
}

// --- record panels ----------------------------------------------------------------------------

const QVector<PanelLine>& panelLayout(Page page) {
    // The three layouts are built once and handed out by reference, so painting many panels copies
    // nothing. Fields are looked up by name in the working set, and a name the set lacks gives an
    // empty box, not an error.
    static const QVector<PanelLine> legal = {
        {{"Документ № ", "NDOC", 16}, {"від", "DATEDOC", 10}},
        {{"Платник ", "NAMER", 30}, {"ЄДРПОУ", "EDRPOUR", 10}, {"Сума", "S", 13}, {"КЕКВ", "KEKV", 5},
         {"Рахунок", "RRAX", 14}},
        {{"Одержувач ", "POLUT", 38}, {"", "EDRPOUK", 10}},
        {{"Сума поперед,оплати", "SO", 13}, {"Дата реєстру", "DATER", 10}, {"№ з/п", "NP", 6},
         {"Термін дії угоди", "DATETERM", 10}}};
    static const QVector<PanelLine> financial = {
        {{"Документ № ", "NDOC", 16}, {"від", "DATEDOC", 10}},
        {{"Платник ", "NAMER", 30}, {"", "EDRPOUR", 10}, {"", "RRAX", 14}, {"", "S", 13}, {"", "KEKV", 5}},
        {{"Одержувач ", "POLUT", 30}, {"", "EDRPOUK", 10}, {"МФО", "MFOK", 6}, {"", "NLSK", 14}},
        {{"Сума поперед,оплати ", "SO", 13}, {"Дата реєстру", "DATER", 10}, {"№ з/п", "NP", 6}}};
    static const QVector<PanelLine> orders = {
        {{"Призначення платежу ", "NAZ", 160}},
        {{"Документ № ", "ND", 10}, {"від", "DA", 10}},
        {{"Платник ", "NAMER", 30}, {"", "KOKPOR", 10}, {"", "MFOP", 6}, {"", "NLSA", 14}, {"", "S", 13}},
        {{"Одержувач ", "POLUT", 30}, {"", "KOKPO", 10}, {"", "MFO", 6}, {"", "NLSK", 14}},
        {{"Розпис суми по КЕКВ ", "KEKV", 5}, {"", "S1", 13}, {"", "KEKV1", 5}, {"", "S2", 13}, {"", "KEKV2", 5},
         {"", "S3", 13}, {"", "KEKV3", 5}, {"", "S4", 13}}};
    switch (page) {
    case Page::Legal: return legal;
    case Page::Financial: return financial;
    case Page::Orders: break;
    }
    return orders;
}

// A row outside the table, such as -1 for no current row, gives blank text just as NULL does, so
// callers need no check of their own. The column's declared type, not the variant's, chooses the
// format.
QString panelValue(const MemTable& table, int row, const QString& field) {
    const int col = table.fieldIndex(field);
    if (col < 0 || row < 0 || row >= table.rowCount())
        return QString();
    const QVariant v = table.value(row, col);
    if (v.isNull())
        return QString();
    switch (table.fields()[col].type) {
    case MemField::Money: return v.value<Currency>().toString(2);
    case MemField::Date: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case MemField::Integer: return QString::number(v.toLongLong());
    case MemField::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case MemField::Text: break;
    }
    return v.toString();
}

QStringList panelTexts(Page page, const MemTable& table, int row) {
    QStringList lines;
    for (const PanelLine& line : panelLayout(page)) {
        QStringList parts;
        for (const PanelItem& item : line) {
            // Trimming the joined text drops the separating blank when either side is missing: an
            // item without a label gives its value alone, and an item with neither gives an empty
            // part, which is left out of the line.
            const QString part = (item.label.trimmed() + u' ' + panelValue(table, row, item.field).trimmed()).trimmed();
            if (!part.isEmpty())
                parts << part;
        }
        lines << parts.join(u' ');
    }
    return lines;
}

// A payment panel has five lines against four on the other pages, so fewer of them share the
// view's height.
int panelsVisible(Page page) { return page == Page::Orders ? 3 : 4; }

RecordPanelDelegate::RecordPanelDelegate(Page page, MemTable& table, QObject* parent)
    : QStyledItemDelegate(parent), m_page(page), m_table(table) {}

// Each line takes the font height plus 6 pixels, and the panel 8 more. With a font 16 pixels high,
// four lines need 4 * 22 + 8 = 96 and five need 118. The paint method uses the same 6 and 8, so
// they must be changed together.
int RecordPanelDelegate::minimumHeight(const QFontMetrics& fm) const {
    return int(panelLayout(m_page).size()) * (fm.height() + 6) + 8;
}

QSize RecordPanelDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The minimum is applied again here, because the height set by the view may have been worked
    // out for another font.
    return {qMax(200, option.rect.width()), qMax(m_height, minimumHeight(option.fontMetrics))};
}

// Lays the lines out from top to bottom and the items from left to right, and stops a line when
// its width is used up. Values are read from the table by row number at each paint, not through
// the model index's data, so the rows of the model must be in the table's order.
void RecordPanelDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QPalette& pal = option.palette;
    const QRect frame = option.rect.adjusted(2, 2, -2, -2);
    const bool current = option.state & QStyle::State_Selected;
    // The painter is shared with the other items of the view, so the pens set below must be undone
    // by the restore at the end.
    painter->save();
    painter->fillRect(option.rect, pal.window());
    painter->setPen(QPen(current ? pal.highlight().color() : pal.mid().color(), current ? 2 : 1));
    painter->drawRect(frame);

    const QFontMetrics& fm = option.fontMetrics;
    const QVector<PanelLine>& lines = panelLayout(m_page);
    const int lineHeight = fm.height() + 6;
    // Height beyond the lines is spread evenly. For a panel 160 pixels high with four lines of 22,
    // the frame is 156 high, 156 - 8 - 88 = 60 is spare, and the gap is 60 / 5 = 12: one above
    // each line and one below the last. At the minimum height the difference is negative, as the
    // frame is 4 pixels smaller than the panel, so it is held at 0.
    const int spare = qMax(0, frame.height() - 8 - int(lines.size()) * lineHeight);
    const int gap = lines.size() > 1 ? spare / int(lines.size() + 1) : spare / 2;
    // Most values are digits, which are wider than the average letter.
    const int charWidth = qMax(fm.averageCharWidth(), fm.horizontalAdvance(QLatin1Char('0')));
    int y = frame.top() + 4 + gap;
    for (const PanelLine& line : lines) {
        int x = frame.left() + 6;
        for (const PanelItem& item : line) {
            if (x >= frame.right() - 6)
                break;
            if (!item.label.isEmpty()) {
                painter->setPen(pal.windowText().color());
                const int w = fm.horizontalAdvance(item.label) + 4;
                painter->drawText(QRect(x, y, w, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, item.label);
                x += w;
            }
            if (item.field.isEmpty())
                continue;
            // The width in characters gets 4 pixels of margin on either side, then is cut at the
            // frame: 10 characters of 8 pixels ask for 88. A box of 8 pixels or less would be
            // margin only, so the rest of the line is dropped.
            const int boxWidth = qMin(item.width * charWidth + 8, frame.right() - 6 - x);
            if (boxWidth <= 8)
                break;
            const QRect box(x, y + 1, boxWidth, lineHeight - 2);
            painter->fillRect(box, pal.base());
            painter->setPen(pal.mid().color());
            // With a pen one pixel wide drawRect covers one pixel more to the right and below than
            // the rectangle's size, so it is shrunk to keep the border inside the box.
            painter->drawRect(box.adjusted(0, 0, -1, -1));
            painter->setPen(pal.text().color());
            const QString value = panelValue(m_table, index.row(), item.field);
            const int col = m_table.fieldIndex(item.field);
            // Amounts are aligned to the right. The column index is tested first because a field
            // missing from the set gives a negative one.
            const bool amount = col >= 0 && m_table.fields()[col].type == MemField::Money;
            painter->drawText(box.adjusted(4, 0, -4, 0), (amount ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                              fm.elidedText(value, Qt::ElideRight, box.width() - 8));
            x += boxWidth + 8;
        }
        y += lineHeight + gap;
    }
    painter->restore();
}

// The view neither owns nor copies the table. Its delegate is a child of the view and goes with
// it.
RecordPanelView::RecordPanelView(Page page, MemTable& table, QWidget* parent)
    : QListView(parent), m_page(page), m_table(table) {
    m_delegate = new RecordPanelDelegate(page, table, this);
    setItemDelegate(m_delegate);
    // A search may find many thousands of rows: one painted panel per row, sizes computed once.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Nothing can be scrolled sideways: the delegate cuts boxes at the right edge and shortens
    // long values with an ellipsis.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(table.model());
    setModelColumn(0);
    connect(&table, &MemTable::currentRowChanged, this, [this] { followTable(); });
    // Qt calls slots in the order they were connected, so connecting after setModel lets the view
    // finish its own reset, which drops the current index, before followTable sets it again.
    connect(table.model(), &QAbstractItemModel::modelReset, this, [this] { followTable(); });
    relayout();
}

void RecordPanelView::relayout() {
    // A viewport 480 pixels high gives panels of 120 on the commitment pages and 160 on the
    // payment page. When the window is too low for that, the minimum height wins and fewer panels
    // fit.
    const int want = viewport()->height() / panelsVisible(m_page);
    m_delegate->setPanelHeight(qMax(want, m_delegate->minimumHeight(fontMetrics())));
    // The view keeps the item size it has computed, and the delegate does not announce a new
    // height, so the layout has to be requested here.
    scheduleDelayedItemsLayout();
}

void RecordPanelView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    relayout();
}

void RecordPanelView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    // Passes the user's move on to the table. The flag keeps out changes that followTable makes
    // itself, and an invalid index is ignored, so clearing the view's current item does not move
    // the table's row.
    if (!m_following && current.isValid() && current.row() != m_table.currentRow())
        m_table.setCurrentRow(current.row());
}

// The other direction, from table to view. A current row below 0 means no current panel.
void RecordPanelView::followTable() {
    const int row = m_table.currentRow();
    const QModelIndex index = row >= 0 ? model()->index(row, 0) : QModelIndex();
    if (index == currentIndex())
        return;
    // Both calls below lead back into currentChanged, which must not write to the table while the
    // view is only catching up with it.
    m_following = true;
    if (index.isValid())
        setCurrentIndex(index);
    else
        selectionModel()->clearCurrentIndex();
    m_following = false;
}

}  // namespace fnd

using namespace fnd;

// The data module must exist before the window is built, because the page views take references to
// its working sets. The widgets are children of the window, so Qt deletes them with it.
TfrmFndR_Docum::TfrmFndR_Docum(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFndR_Docum"));
    setWindowTitle(QStringLiteral("Пошук документів"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);

    // The handler is a member function pointer captured by value, as the connection outlives this
    // lambda. Running it under ia::guarded keeps an exception from a handler from passing through
    // Qt's event loop.
    auto action = [this](const QString& name, const QString& text, const QString& hint, void (TfrmFndR_Docum::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        connect(a, &QAction::triggered, this, [this, handler] { ia::guarded([&] { (this->*handler)(); }); });
        addAction(a);
        return a;
    };
    acExec = action(QStringLiteral("acExec"), QStringLiteral("Завантажити"), QStringLiteral("Завантажити"),
                    &TfrmFndR_Docum::acExecExecute);
    acHelp = action(QStringLiteral("acHelp"), QStringLiteral("Допомога"), QStringLiteral("Допомога"),
                    &TfrmFndR_Docum::acHelpExecute);
    acExit = action(QStringLiteral("acExit"), QStringLiteral("Вихід"), QStringLiteral("Вихід"),
                    &TfrmFndR_Docum::acExitExecute);
    acHelp->setIcon(formButtonImage(19));

    ToolBar1 = ToolBars::make(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->addAction(acExec);
    ToolBar1->addAction(acHelp);
    ToolBar1->addSeparator();
    ToolBar1->addAction(acExit);
    layout->addWidget(ToolBar1);

    // --- period and fund
    auto* choice = new QHBoxLayout;
    cbPeriod = new QComboBox(this);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    // The items must stand in the order of PeriodKind, since periodKind casts the index to it.
    cbPeriod->addItems({"День", "Місяць", "Квартал", "Рік", "Довільний"});
    lbSel = new QLabel(QStringLiteral("на"), this);
    cbSel = new QComboBox(this);
    cbSel->setObjectName(QStringLiteral("cbSel"));
    cbSel->setMinimumContentsLength(11);
    // The width depends on the 11 characters set above and not on the items, so the row does not
    // shift when cbPeriodChange swaps months for quarters or years.
    cbSel->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lbSD = new QLabel(QStringLiteral("з"), this);
    stDa = new DateEdit(this);
    stDa->setObjectName(QStringLiteral("stDa"));
    lbFD = new QLabel(QStringLiteral("по"), this);
    FinDA = new DateEdit(this);
    FinDA->setObjectName(QStringLiteral("FinDA"));
    cbSK = new ButtonEdit(this);
    cbSK->setObjectName(QStringLiteral("cbSK"));
    cbSK->setDigitsMask(1);
    cbSK->setMaximumWidth(60);
    choice->addWidget(new QLabel(QStringLiteral("Період"), this));
    choice->addWidget(cbPeriod);
    choice->addWidget(lbSel);
    choice->addWidget(cbSel);
    choice->addWidget(lbSD);
    choice->addWidget(stDa);
    choice->addWidget(lbFD);
    choice->addWidget(FinDA);
    choice->addSpacing(12);
    choice->addWidget(new QLabel(QStringLiteral("Фонд"), this));
    choice->addWidget(cbSK);
    choice->addStretch();
    layout->addLayout(choice);

    // --- optional criteria
    auto* grid = new QGridLayout;
    auto line = [this](const QString& name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(maxLength);
        return e;
    };
    aAccount = new ButtonEdit(this);
    aAccount->setObjectName(QStringLiteral("aAccount"));
    aAccount->setDigitsMask(14);
    bAccount = line(QStringLiteral("bAccount"), 14);
    bMfo = line(QStringLiteral("bMfo"), 6);
    bCode = line(QStringLiteral("bCode"), 14);
    Ndoc = line(QStringLiteral("Ndoc"), 16);
    Sum = new MoneyEdit(this);
    Sum->setObjectName(QStringLiteral("Sum"));
    Sum->setDecimals(2);
    // An empty amount is a state of its own in the field; criteria() turns it into zero, which
    // buildStatements takes as no criterion.
    Sum->setAllowNull(true);
    Sum->setNull();
    pKekv = line(QStringLiteral("pKekv"), 4);
    Nzp = line(QStringLiteral("Nzp"), 10);
    Nzp->setEnabled(false);  // the request number takes no part in the search
    const std::pair<const char*, QWidget*> fields[] = {
        {"Рах.платника", aAccount}, {"№ докум.", Ndoc},          {"Сума", Sum},
        {"КЕКВ", pKekv},            {"МФО банку одержув.", bMfo}, {"Рах.одержув,", bAccount},
        {"ЄДРПОУ одержув,", bCode}, {"№ запиту", Nzp}};
    for (int i = 0; i < int(std::size(fields)); ++i) {
        // Four pairs of label and editor go in a row: item 5 lands in row 1 with its label in
        // column 2 and its editor in column 3.
        const int row = i / 4, col = (i % 4) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(fields[i].first), this), row, col);
        grid->addWidget(fields[i].second, row, col + 1);
    }
    layout->addLayout(grid);

    // --- the pages
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Tabs must be added in the order of Page, because activePage casts the tab index to it.
    auto page = [this](Page p, MemTable& set, const QString& name, const QString& caption) {
        auto* v = new RecordPanelView(p, set, PageControl1);
        v->setObjectName(name);
        PageControl1->addTab(v, caption);
        return v;
    };
    viewZU = page(Page::Legal, dm->dxMemR_ZU, QStringLiteral("TabSheet1"), QStringLiteral("Юридичні зобов\"язання"));
    viewZF = page(Page::Financial, dm->dxMemR_ZF, QStringLiteral("TabSheet2"), QStringLiteral("Фінансові зобов\"язання"));
    viewZP = page(Page::Orders, dm->dxMemR_ZP, QStringLiteral("TabSheet3"), QStringLiteral("Платіжні доручення"));
    layout->addWidget(PageControl1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    panelHint = new QLabel(this);
    panelTotal = new QLabel(this);
    StatusBar1->addWidget(panelHint, 1);
    StatusBar1->addWidget(panelTotal, 1);
    layout->addWidget(StatusBar1);
    StatusHints::attach(this, panelHint);

    // Connected only after the items are in: filling the empty combo box has already made item 0
    // current, so no period change is handled during construction and FormShow does the first one.
    connect(cbPeriod, &QComboBox::currentIndexChanged, this, [this] { cbPeriodChange(); });
    // The activated signal comes only from the user's choice, so refilling cbSel in cbPeriodChange
    // does not call cbSelChange and overwrite the dates set there.
    connect(cbSel, &QComboBox::activated, this, [this] { cbSelChange(); });
    connect(cbSK, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([&] { cbSKButtonClick(); }); });
    connect(cbSK, &QLineEdit::editingFinished, this, [this] { ia::guarded([&] { cbSKExit(); }); });
    connect(aAccount, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([&] { aAccountButtonClick(); }); });

    EnterAsTab::install(this);
    for (QWidget* w : std::initializer_list<QWidget*>{cbPeriod, cbSel, stDa, FinDA, cbSK, aAccount, bAccount, bMfo,
                                                      bCode, Ndoc, Sum, pKekv})
        EnterAsTab::setMovesFocus(w, true);
    resize(1000, 680);
}

// Covers a window that is destroyed without having been closed; after done() the flag makes this a
// no-op.
TfrmFndR_Docum::~TfrmFndR_Docum() { closeSets(); }

// An index of -1, when no tab is current, is read as the legal page.
Page TfrmFndR_Docum::activePage() const { return Page(qBound(0, PageControl1->currentIndex(), 2)); }

// No current item reads as a day here, so acExecExecute tests the combo box itself before relying
// on this.
PeriodKind TfrmFndR_Docum::periodKind() const { return PeriodKind(qBound(0, cbPeriod->currentIndex(), 4)); }

// Must pair pages and sets as the constructor does, or a search would fill a list that another tab
// shows.
MemTable& TfrmFndR_Docum::pageSet(Page page) const {
    switch (page) {
    case Page::Legal: return dm->dxMemR_ZU;
    case Page::Financial: return dm->dxMemR_ZF;
    case Page::Orders: break;
    }
    return dm->dxMemR_ZP;
}

Criteria TfrmFndR_Docum::criteria() const {
    Criteria c;
    c.aAccount = aAccount->text();
    c.bAccount = bAccount->text();
    c.bMfo = bMfo->text();
    c.bCode = bCode->text();
    c.Ndoc = Ndoc->text();
    c.Sum = Sum->isNull() ? Currency() : Sum->value();
    c.pKekv = pKekv->text();
    return c;
}

void TfrmFndR_Docum::FormShow() {
    PageControl1->setCurrentIndex(0);
    // Setting an index that is already current emits no signal, so the handler is then called
    // directly to set up the fields and dates.
    if (cbPeriod->currentIndex() != 0)
        cbPeriod->setCurrentIndex(0);
    else
        cbPeriodChange();
    MemTable& funds = dm->dxMemR_SK;
    const int sk = funds.fieldIndex(QStringLiteral("Sk"));
    // Without a current fund row the field keeps its text.
    if (sk >= 0 && funds.currentRow() >= 0)
        cbSK->setText(funds.value(funds.currentRow(), sk).toString().trimmed());
    cbPeriod->setFocus();
    // Comes after the fund is set, because the accounts are loaded for the digit in cbSK.
    reloadAccounts();
}

// Starts from one known state, with the list shown and the date fields hidden, and lets each kind
// change what differs. For a day the label "на" stays and stands before the single date.
void TfrmFndR_Docum::cbPeriodChange() {
    const PeriodKind kind = periodKind();
    const QDate d = today();
    lbSel->show();
    cbSel->show();
    for (QWidget* w : std::initializer_list<QWidget*>{lbSD, stDa, lbFD, FinDA})
        w->hide();
    cbSel->clear();
    switch (kind) {
    case PeriodKind::Day:
        cbSel->hide();
        stDa->show();
        break;
    case PeriodKind::Month:
        cbSel->addItems(kMonths);
        cbSel->setCurrentIndex(d.month() - 1);
        break;
    case PeriodKind::Quarter:
        cbSel->addItems(kQuarters);
        cbSel->setCurrentIndex((d.month() - 1) / 3);
        break;
    case PeriodKind::Year:
        cbSel->addItems(docs::periodYears(d));
        cbSel->setCurrentIndex(cbSel->count() - 1);
        break;
    case PeriodKind::Free:
        lbSel->hide();
        cbSel->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{lbSD, stDa, lbFD, FinDA})
            w->show();
        break;
    }
    // The dates are set even when their fields are hidden, since the search reads its period from
    // them for all kinds. For a year this ends today, although the list shows the whole year;
    // picking the year in cbSel, even the same one again, extends it to 31 December.
    const auto [from, to] = kindBounds(kind, d);
    stDa->setDate(from);
    FinDA->setDate(to);
}

void TfrmFndR_Docum::cbSelChange() {
    const PeriodKind kind = periodKind();
    if (kind == PeriodKind::Day || kind == PeriodKind::Free || cbSel->currentIndex() < 0)
        return;
    const auto [from, to] = selectionBounds(kind, cbSel->currentIndex(), today());
    stDa->setDate(from);
    FinDA->setDate(to);
}

// An ordinary failure is reported and ends here, so the window stays usable without a fresh
// account list. SilentAbort is passed on to the caller without a message.
void TfrmFndR_Docum::reloadAccounts() {
    try {
        dm->SelACC(cbSK->text().left(1), accountMasks(settings().VidB));
    } catch (const ia::SilentAbort&) {
        throw;
    } catch (const std::exception&) {
        ia::ui().message(kLoadError);
    }
}

// Reduces the field to its first digit if the fund cache knows it: "2x" becomes "2", and an empty
// field becomes "0". The accounts are reloaded only when the fund is found.
void TfrmFndR_Docum::cbSKExit() {
    if (cbSK->text().trimmed().isEmpty())
        cbSK->setText(QStringLiteral("0"));
    const QString digit = cbSK->text().trimmed().left(1);
    const MemTable& funds = dm->dxMemR_SK;
    const int sk = funds.fieldIndex(QStringLiteral("Sk"));
    if (sk < 0)
        return;
    for (int r = 0; r < funds.rowCount(); ++r) {
        if (funds.value(r, sk).toString().trimmed() == digit) {
            if (cbSK->text() != digit)
                cbSK->setText(digit);
            reloadAccounts();
            return;
        }
    }
    // A fund the cache does not hold stays in the field and is searched as it is.
}

void TfrmFndR_Docum::cbSKButtonClick() {
    const PickResult r = SelectRSK(cbSK->text());
    // A cancelled choice leaves the fund and its accounts as they were.
    if (!r.Confirmed)
        return;
    cbSK->setText(r.Code.trimmed());
    // The picker's button keeps the focus in the field, so the accounts follow the choice at once.
    cbSKExit();
}

void TfrmFndR_Docum::aAccountButtonClick() {
    const PickResult r = SelectAcc(aAccount->text());
    if (r.Confirmed)
        aAccount->setText(r.Code.trimmed());
}

// Runs the total first and then loads the rows, both with the same parameters. The criteria are
// checked while the statements are built, so a wrong bank code or fund is reported before either
// query runs, and the previous list and total stay on screen.
void TfrmFndR_Docum::acExecExecute() {
    if (cbPeriod->currentIndex() < 0) {
        ia::ui().message(kNoPeriod);
        return;
    }
    const Page page = activePage();
    ShowMessageWindow(loadingText(page));
    try {
        // The end date is hidden for a single day and still holds the date set when the kind was
        // chosen, so it must follow the start date before the statements are built.
        if (periodKind() == PeriodKind::Day)
            FinDA->setDate(stDa->date());
        const Statements s = buildStatements(page, stDa->date(), FinDA->date(), cbSK->text(), settings().VidB,
                                             criteria());
        sql::Query twin(dm->data(), s.twin);
        for (auto it = s.params.cbegin(); it != s.params.cend(); ++it)
            twin.bind(it.key(), it.value());
        twin.exec();
        // SUM over no rows is NULL in SQL, while COUNT is 0; the null is turned into a zero amount
        // below, so an empty result shows 0 for both.
        const QVariant sum = twin.rowCount() > 0 ? twin.value(0, QStringLiteral("vSum")) : QVariant();
        const qint64 count = twin.rowCount() > 0 ? twin.value(0, QStringLiteral("vCnt")).toLongLong() : 0;
        panelTotal->setText(statusText(count, sum.isNull() ? Currency() : Currency::fromDouble(sum.toDouble())));
        MemTable& set = pageSet(page);
        Tdm::load(set, dm->data(), s.select, s.params);
        set.first();
        HideMessageWindow();
    } catch (const ia::SilentAbort&) {
        // The wait window has to be closed on every way out, and in the handler below before the
        // message appears.
        HideMessageWindow();
        throw;
    } catch (const std::exception& e) {
        HideMessageWindow();
        ia::ui().message(sql::loadFailureText(e, kLoadError));
    }
}

void TfrmFndR_Docum::acHelpExecute() { ShowFndHlp(); }

void TfrmFndR_Docum::acExitExecute() {
    // reject() leads to done(), which calls closeSets again; the flag makes the second call do
    // nothing.
    closeSets();
    reject();
}

void TfrmFndR_Docum::closeSets() {
    if (m_closed)
        return;
    // Set before the loop, so a repeated call returns at once even if it comes while the sets are
    // being emptied.
    m_closed = true;
    for (MemTable* t : {&dm->dxMemR_ZU, &dm->dxMemR_ZF, &dm->dxMemR_ZP}) {
        // Each set has its own try, so a failure in one does not keep the others from being
        // emptied. Nothing may escape in any case, because the destructor calls this and an
        // exception leaving a destructor ends the program.
        try {
            t->clear();
        } catch (const std::exception&) {
        }
    }
}

// Accepting, rejecting and closing the dialog from its title bar all pass through here, so the
// sets are emptied whichever way the window ends.
void TfrmFndR_Docum::done(int r) {
    closeSets();
    QDialog::done(r);
}

void ShowFndR_Docum() {
    ia::guarded([] {
        // The window lives on the stack inside the guarded call, so it is destroyed, and its sets
        // emptied, even when FormShow or the modal run throws.
        TfrmFndR_Docum frmFndR_Docum;
        frmFndR_Docum.FormShow();
        ia::ui().runModal(&frmFndR_Docum);
    });
}
