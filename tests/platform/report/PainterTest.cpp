// The painter: a laid-out document written to PDF (and printed to a PDF printer) and read back
// with poppler's pdftotext, so the check is on the texts and their order, never on pixels.

#include "ReportTestSupport.h"

#include "platform/report/FormKit.h"
#include "platform/report/Painter.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace report;
using reporttest::Rows;

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page, as pdftotext -layout sees it.
QStringList pdfPages(const QString& path) {
    QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The page lines that hold any text, with runs of blanks made one.
QStringList pdfLines(const QString& page) {
    QStringList result;
    for (const QString& line : page.split(QLatin1Char('\n'))) {
        QString s = line.simplified();
        if (!s.isEmpty())
            result << s;
    }
    return result;
}

// A two-page register: Cyrillic title and captions in boxes, ruled rows, a page footer.
struct Register {
    Rows rows;
    Report report;
    kit::ColumnGrid grid{0, {15, 60, 40}};

    explicit Register(int count) {
        const QStringList towns{QStringLiteral("Київ"), QStringLiteral("Житомир"), QStringLiteral("Ужгород")};
        for (int i = 0; i < count; ++i)
            rows.add({towns[i % 3]}, Currency::fromUnits(12345000 + i * 10000));
        rows.attach(report);
        report.title.text(QStringLiteral("title"), QRectF(0, 0, 190, 8),
                          QStringLiteral("Розподіл виділених бюджетних асигнувань"), Font(Family::TimesNewRoman, 12, true),
                          Qt::AlignHCenter);
        kit::CaptionGrid captions(grid, 0, {6});
        captions.caption(report.columnHeader, QStringLiteral("no"), 0, 0, QStringLiteral("№ з/п"), Font(Family::Arial, 8, true));
        captions.caption(report.columnHeader, QStringLiteral("name"), 1, 0, QStringLiteral("Найменування"), Font(Family::Arial, 8, true));
        captions.caption(report.columnHeader, QStringLiteral("sum"), 2, 0, QStringLiteral("Сума, грн"), Font(Family::Arial, 8, true));
        Band& d = report.addDetail(QStringLiteral("detail"));
        const Font f(Family::Arial, 9);
        grid.field(d, QStringLiteral("no"), 0, 0, 5, [this] { return rows.current().number; }, f, Qt::AlignCenter);
        grid.field(d, QStringLiteral("name"), 1, 0, 5, [this] { return rows.current().keys[0]; }, f, Qt::AlignLeft | Qt::AlignVCenter);
        grid.field(d, QStringLiteral("sum"), 2, 0, 5, [this] { return QVariant::fromValue(rows.current().amount); }, f,
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("### ### ##0.00"));
        grid.rules(d, QStringLiteral("rule"), 0, 5);
        d.hline(QStringLiteral("under"), 0, 5, grid.totalWidth(), kThick);
        kit::addPageNumber(report.pageFooter, report.page, Qt::AlignRight, Font(Family::CourierNew, 8));
    }
};

}  // namespace

TEST(Painter, APdfHoldsTheTextsOfEveryPageInTheirOrder) {
    QTemporaryDir dir;
    Register reg(60);
    const Document doc = reg.report.layout();
    ASSERT_EQ(doc.pageCount(), 2);
    const QString path = dir.filePath(QStringLiteral("register.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(doc, path, &error)) << error.toStdString();

    const QStringList pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 2);
    const QStringList first = pdfLines(pages[0]);
    const QStringList second = pdfLines(pages[1]);
    ASSERT_GE(first.size(), 4);
    EXPECT_EQ(first[0], QStringLiteral("Розподіл виділених бюджетних асигнувань"));
    EXPECT_EQ(first[1], QStringLiteral("№ з/п Найменування Сума, грн"));
    EXPECT_EQ(first[2], QStringLiteral("1 Київ 1 234.50"));
    EXPECT_EQ(first[3], QStringLiteral("2 Житомир 1 235.50"));
    EXPECT_EQ(first.last(), QStringLiteral("Стор.1"));
    EXPECT_EQ(second[0], QStringLiteral("№ з/п Найменування Сума, грн"));
    EXPECT_EQ(second.last(), QStringLiteral("Стор.2"));
    EXPECT_EQ(second[second.size() - 2], QStringLiteral("60 Ужгород 1 293.50"));
    // Every row of the model reached the paper, in order.
    EXPECT_EQ(first.size() - 3 + second.size() - 2, 60);
}

TEST(Painter, PrintingHonoursThePageRangeAndEachPagesOrientation) {
    QTemporaryDir dir;
    Register portrait(60);
    Register landscape(3);
    landscape.report.page.orientation = QPageLayout::Landscape;
    const Document doc = layout({&portrait.report, &landscape.report});
    ASSERT_EQ(doc.pageCount(), 3);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("range.pdf")));
    preparePrinter(printer, doc);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    ASSERT_TRUE(printDocument(doc, printer));

    const QStringList pages = pdfPages(printer.outputFileName());
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pdfLines(pages[0]).last(), QStringLiteral("Стор.2"));
    EXPECT_EQ(pdfLines(pages[1]).last(), QStringLiteral("Стор.3"));
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                         QStringLiteral("2"), printer.outputFileName()});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page +1 size: +595(\\.\\d+)? x 84[12](\\.\\d+)?"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page +2 size: +84[12](\\.\\d+)? x 595(\\.\\d+)?"))))
        << info.toStdString();
}

TEST(Painter, AnUnwritablePathOrAnEmptyDocumentIsAClearError) {
    QTemporaryDir dir;
    Register reg(2);
    const Document doc = reg.report.layout();
    const QString path = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    QString error;
    EXPECT_FALSE(writePdf(doc, path, &error));
    EXPECT_EQ(error, QStringLiteral("Cannot write the PDF file ") + path);
    EXPECT_FALSE(QFile::exists(path));

    EXPECT_FALSE(writePdf(Document(), dir.filePath(QStringLiteral("empty.pdf")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The document has no pages"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("empty.pdf"))));
}
