#include "documents/orders/clR_ZPrint.h"

#include "platform/report/FormKit.h"

using report::Band;
using report::Element;
using report::Family;
using report::Font;
using regprint::Column;
namespace kit = report::kit;

const QList<Column> TfrmR_ZPrint::printedColumns = {
    {QStringLiteral("NP"), Column::Number},       {QStringLiteral("DATER"), Column::Date},
    {QStringLiteral("EDRPOUR"), Column::Text},    {QStringLiteral("RRAX"), Column::Text},
    {QStringLiteral("KVK"), Column::Number},      {QStringLiteral("KPK"), Column::Number},
    {QStringLiteral("KPOL"), Column::Number},     {QStringLiteral("S"), Column::Number},
    {QStringLiteral("KFK"), Column::Number},      {QStringLiteral("KEKV"), Column::Number},
    {QStringLiteral("SO"), Column::Number},       {QStringLiteral("DATEDOC"), Column::Date},
    {QStringLiteral("NDOC"), Column::Text},       {QStringLiteral("NOTE"), Column::Text},
    {QStringLiteral("SK"), Column::Number},       {QStringLiteral("NAMER"), Column::Text},
    {QStringLiteral("DATETERM"), Column::Date},   {QStringLiteral("BUDGET"), Column::Text},
    {QStringLiteral("NREE"), Column::Number},     {QStringLiteral("DATEPOCH"), Column::Date},
};

QString TfrmR_ZPrint::termText(const QDate& from, const QDate& to) {
    if (!from.isValid() && !to.isValid())
        return QString();
    return regprint::shortDate(from) + QStringLiteral("-") + regprint::shortDate(to);
}

TfrmR_ZPrint::TfrmR_ZPrint() {
    buildFrame({QStringLiteral("Додаток 1"),
                QStringLiteral("Реєстр бюджетних зобов'язань розпорядників (одержувачів) бюджетних коштів"),
                QStringLiteral("Дані бюджетних зобов'язань")});
    report::Report& r = qrReport;
    r.caption = QStringLiteral("Реєстр зобов\"язань");

    const kit::ColumnGrid grid(0, {8, 13, 18, 24, 30, 24, 24, 30, 24});
    const Font head(Family::Arial, 6.5);
    const kit::CaptionGrid h(grid, 0, {7, 14});
    Band& ch = r.columnHeader;
    h.caption(ch, QStringLiteral("h.no"), 0, 0, QStringLiteral("№ з\\п"), head, 1, 2);
    h.caption(ch, QStringLiteral("h.kekv"), 1, 0, QStringLiteral("КЕКВ/ ККК"), head, 1, 2);
    h.caption(ch, QStringLiteral("h.commitment"), 2, 0, QStringLiteral("Дані бюджетного зобов'язання"), head, 6);
    h.caption(ch, QStringLiteral("h.DATEDOC"), 2, 1, QStringLiteral("дата документа"), head);
    h.caption(ch, QStringLiteral("h.NDOC"), 3, 1, QStringLiteral("номер документа"), head);
    h.caption(ch, QStringLiteral("h.term"), 4, 1, QStringLiteral("строк дії договору"), head);
    h.caption(ch, QStringLiteral("h.S"), 5, 1, QStringLiteral("сума (грн.)  *"), head);
    h.caption(ch, QStringLiteral("h.SO"), 6, 1, QStringLiteral("попередня оплата (грн.)"), head);
    h.caption(ch, QStringLiteral("h.NOTE"), 7, 1, QStringLiteral("інші суттєві умови"), head);
    h.caption(ch, QStringLiteral("h.note"), 8, 0, QStringLiteral("Примітка"), head, 1, 2);

    Band& d = r.addDetail(QStringLiteral("detail"));
    const Font cell(Family::Arial, 7);
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const QString mask = QStringLiteral("# ### ### ##0.00");
    const unsigned all = report::AllSides;
    grid.field(d, QStringLiteral("no"), 0, 0, 4.5, number(), cell, centre, QString(), all);
    grid.field(d, QStringLiteral("KEKV"), 1, 0, 4.5, text(QStringLiteral("KEKV")), cell, centre, QString(), all);
    grid.field(d, QStringLiteral("DATEDOC"), 2, 0, 4.5, date(QStringLiteral("DATEDOC")), cell, centre, QString(), all);
    grid.field(d, QStringLiteral("NDOC"), 3, 0, 4.5, text(QStringLiteral("NDOC")), cell, centre, QString(), all).oneLine =
        true;
    grid.field(
        d, QStringLiteral("term"), 4, 0, 4.5,
        [this] { return QVariant(termText(m_rows->date(QStringLiteral("DATEPOCH")), m_rows->date(QStringLiteral("DATETERM")))); },
        cell, centre, QString(), all);
    grid.field(d, QStringLiteral("S"), 5, 0, 4.5, amount(QStringLiteral("S")), cell, right, mask, all).decimalPoint = u',';
    grid.field(d, QStringLiteral("SO"), 6, 0, 4.5, amount(QStringLiteral("SO")), cell, right, mask, all).decimalPoint =
        u',';
    grid.field(d, QStringLiteral("NOTE"), 7, 0, 4.5, text(QStringLiteral("NOTE")), cell, Qt::AlignLeft | Qt::AlignVCenter,
               QString(), all);
    grid.text(d, QStringLiteral("note"), 8, 0, 4.5, QString(), cell, centre, all);

    Band& s = r.addSummary(QStringLiteral("summary"));
    s.keepWithPrevious = true;
    s.text(
        QStringLiteral("footnote"), QRectF(0, 3, r.page.bodyWidth(), 7),
        QStringLiteral("* Заповнюється розпорядниками (одержувачами) бюджетних коштів, якщо сума проставлена в договорі, "
                       "за відсутності - сума проставляється розрахункова."),
        Font(Family::Arial, 7), Qt::AlignLeft | Qt::AlignTop);
    addSignatures(s, 13);
}

void PrintCommitUrRegister(const QString& FileName, const QString& Folder) {
    regprint::printCommitRegister(FileName, Folder, TfrmR_ZPrint::printedColumns,
                                  QStringLiteral("юридичних зобов'язань"),
                                  [] { return std::make_unique<TfrmR_ZPrint>(); });
}
