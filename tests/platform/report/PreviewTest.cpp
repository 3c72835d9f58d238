// The preview: the scripted interaction records the document, the real one shows the laid-out
// pages in Qt's print preview and prints the same pages from it.

#include "ReportTestSupport.h"

#include "platform/interaction/QtInteraction.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/report/Painter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace report;
using reporttest::Rows;

namespace {

Document threePages(QPageLayout::Orientation orientation) {
    Rows rows = Rows::count(3);
    Report r;
    rows.attach(r);
    r.page.orientation = orientation;
    Band& d = r.addDetail(QStringLiteral("d"));
    d.fullPage = true;
    d.field(QStringLiteral("n"), QRectF(0, 0, 100, 6), [&] { return QStringLiteral("Сторінка %1").arg(rows.current().number); });
    return r.layout();
}

}  // namespace

TEST(Preview, TheScriptedInteractionRecordsTheDocumentAndOpensNothing) {
    ia::ScriptedInteraction ui;
    const Document doc = threePages(QPageLayout::Portrait);
    ia::ui().showPreview(doc, 80);
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_EQ(ui.previews()[0].zoomPercent, 80);
    EXPECT_EQ(ui.previews()[0].document.pageCount(), 3);
    EXPECT_EQ(ui.previews()[0].document.texts(2), QStringList{"Сторінка 3"});
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QPrintPreviewDialog*>(w), nullptr);
}

TEST(Preview, TheWindowShowsEveryLaidOutPageAtTheStartingZoomAndPrintsTheSamePages) {
    const Document doc = threePages(QPageLayout::Landscape);
    QPrinter printer(QPrinter::HighResolution);
    std::unique_ptr<QPrintPreviewDialog> dialog(ia::makePreviewDialog(doc, 80, &printer));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    dialog->show();
    QApplication::processEvents();
    auto* view = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pageCount(), 3);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 0.8);
    EXPECT_EQ(view->zoomMode(), QPrintPreviewWidget::CustomZoom);

    // What the print button does once the user has chosen a printer (here: print to file).
    QTemporaryDir dir;
    QPrinter file(QPrinter::HighResolution);
    file.setOutputFormat(QPrinter::PdfFormat);
    file.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    Q_EMIT dialog->paintRequested(&file);
    dialog->close();

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {file.outputFileName(), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(pages[p].trimmed(), QStringLiteral("Сторінка %1").arg(p + 1));
}

TEST(Preview, TheWindowIsTitledWithTheFormsCaption) {
    Rows rows = Rows::count(1);
    const double width = PageSetup().bodyWidth();
    // A form with a caption of its own, a form called by the heading it prints (set over two
    // lines), a composite document and a form that prints no heading.
    Report named;
    rows.attach(named);
    named.caption = QStringLiteral("Реєстр фінансових зобов\"язань");
    named.title.text(QStringLiteral("title"), QRectF(0, 0, width, 6), QStringLiteral("Реєстр бюджетних зобов'язань"));
    named.addDetail().field(QStringLiteral("n"), QRectF(0, 0, 20, 5), [] { return QStringLiteral("1"); });
    Report headed;
    rows.attach(headed);
    headed.title.text(QStringLiteral("annex"), QRectF(0, 0, width, 5), QStringLiteral("Додаток 1"));
    headed.title.text(QStringLiteral("heading"), QRectF(0, 5, 40, 12),
                      QStringLiteral("Розподіл  виділених бюджетних асигнувань"));
    headed.addDetail().field(QStringLiteral("n"), QRectF(0, 0, 20, 5), [] { return QStringLiteral("1"); });
    Report bare;
    rows.attach(bare);
    bare.addDetail().field(QStringLiteral("n"), QRectF(0, 0, 20, 5), [] { return QStringLiteral("1"); });

    const struct {
        Document doc;
        QString caption;
    } cases[] = {
        {named.layout(), QStringLiteral("Реєстр фінансових зобов\"язань")},
        {headed.layout(), QStringLiteral("Розподіл виділених бюджетних асигнувань")},
        {layout({&bare, &headed, &named}), QStringLiteral("Реєстр фінансових зобов\"язань")},
        {bare.layout(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.doc.caption, c.caption);
        QPrinter printer(QPrinter::HighResolution);
        std::unique_ptr<QPrintPreviewDialog> dialog(ia::makePreviewDialog(c.doc, 100, &printer));
        if (!c.caption.isEmpty())
            EXPECT_EQ(dialog->windowTitle(), c.caption);
        else
            EXPECT_FALSE(dialog->windowTitle().isEmpty());  // Qt's own "Попередній перегляд друку"
    }
}
