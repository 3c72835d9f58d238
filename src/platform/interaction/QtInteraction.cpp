#include "platform/interaction/QtInteraction.h"

#include "platform/interaction/GaugeWindows.h"
#include "platform/report/Document.h"
#include "platform/report/Painter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTranslator>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace ia {

namespace {

QWidget* boxParent() { return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                                 : QApplication::activeWindow(); }

int showBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    FocusReturn focus;
    QMessageBox box(icon, caption, boxText(text), buttons, boxParent());
    box.setDefaultButton(defaultButton);
    return box.exec();
}

QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QString userName() {
    QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QDir::home().dirName() : user;
}

QStringList mountPoints() {
    QStringList result;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            result << volume.rootPath();
    return result;
}

QString startFolder(const QString& startDir) {
    return dialogStartFolder(startDir, mountPoints(), userName(), QDir::homePath());
}

// The texts of Qt's print dialogs that came after its Ukrainian catalogue was last brought up to
// date: without these the dialog shows them in English among the Ukrainian ones. Qt's own catalogue
// is asked first, so a text it learns later is taken from there.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (!context || !sourceText)
            return {};
        for (const Text& t : kTexts)
            if (qstrcmp(context, t.context) == 0 && qstrcmp(sourceText, t.source) == 0)
                return QString::fromUtf8(t.uk);
        return {};
    }

    bool isEmpty() const override { return false; }

private:
    struct Text {
        const char* context;
        const char* source;
        const char* uk;
    };
    static constexpr Text kTexts[] = {
        {"QPrintSettingsOutput", "Double Sided Printing", "Двосторонній друк"},
        {"QPrintSettingsOutput", "Off", "Вимкнено"},
        {"QPrintSettingsOutput", "Long side binding", "По довгій стороні"},
        {"QPrintSettingsOutput", "Short side binding", "По короткій стороні"},
        {"QPrintSettingsOutput", "Pages", "Сторінки"},
        {"QPrintSettingsOutput",
         "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. "
         "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
         "Вкажіть сторінки або діапазони сторінок через кому. Діапазон — це два числа через дефіс. "
         "Наприклад, 3,5-7,9 друкує сторінки 3, 5, 6, 7 і 9."},
        {"QPrintPropertiesWidget", "Advanced", "Додатково"},
        {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
         "Деякі параметри суперечать один одному. Виправте їх."},
    };
};

}  // namespace

bool installQtTranslations() {
    static bool installed = false;
    static bool tried = false;
    if (tried || !QCoreApplication::instance())
        return installed;
    tried = true;
    // Installed first, so asked last: Qt's own catalogue keeps the word wherever it has one.
    QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_uk"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        installed = true;
    } else {
        delete translator;
    }
    return installed;
}

void useUkrainianLocale() { QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine)); }

QString boxText(const QString& text) {
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QString qtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QString caseless;
            for (QChar c : pattern.trimmed()) {
                if (c.isLetter() && c.toLower() != c.toUpper())
                    caseless += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
                else
                    caseless += c;
            }
            patterns << caseless;
        }
        entries << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

QString firstRemovableMedium(const QStringList& mountPoints, const QString& user) {
    if (user.isEmpty())
        return {};
    QStringList bases{QStringLiteral("/media/") + user + QLatin1Char('/'),
                      QStringLiteral("/run/media/") + user + QLatin1Char('/')};
    QStringList found;
    for (QString point : mountPoints) {
        while (point.size() > 1 && point.endsWith(QLatin1Char('/')))
            point.chop(1);
        for (const QString& base : bases) {
            const QString rest = point.mid(base.size());
            if (point.startsWith(base) && !rest.isEmpty() && !rest.contains(QLatin1Char('/')))
                found << point;
        }
    }
    std::sort(found.begin(), found.end());
    return found.isEmpty() ? QString() : found.first();
}

QString dialogStartFolder(const QString& startDir, const QStringList& mountPoints, const QString& user,
                          const QString& home) {
    static const QRegularExpression floppy(QStringLiteral("^[aA]:[\\\\/]?$"));
    if (!floppy.match(startDir.trimmed()).hasMatch())
        return startDir;
    const QString medium = firstRemovableMedium(mountPoints, user);
    return medium.isEmpty() ? home : medium;
}

FocusReturn::FocusReturn() : m_widget(QApplication::focusWidget()) {}

FocusReturn::~FocusReturn() { restore(); }

void FocusReturn::restore() {
    QWidget* w = m_widget.data();
    if (!w || !w->isVisible() || !w->isEnabled())
        return;
    QWidget* window = w->window();
    // A modal window that came up meanwhile keeps the keyboard; the widget under it gets it back
    // when that window closes.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window)
        return;
    if (!window->isActiveWindow())
        window->activateWindow();
    if (QApplication::focusWidget() != w)
        w->setFocus(Qt::ActiveWindowFocusReason);
}

QtInteraction::QtInteraction() { installQtTranslations(); }

QtInteraction::~QtInteraction() {
    // After the application object is gone its windows went with it.
    if (QCoreApplication::instance()) {
        delete m_gauge.data();
        delete m_progress.data();
    }
}

void QtInteraction::errorMessage(const QString& text) {
    showBox(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtInteraction::appError(const QString& text) {
    showBox(QMessageBox::Critical, applicationTitle(), appErrorText(text), QMessageBox::Ok, QMessageBox::Ok);
}

void QtInteraction::message(const QString& text) {
    showBox(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtInteraction::information(const QString& text) {
    showBox(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtInteraction::warning(const QString& text) {
    showBox(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtInteraction::warningYesNo(const QString& text) {
    return showBox(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtInteraction::confirmYesNo(const QString& text) {
    return showBox(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Yes) == QMessageBox::Yes;
}

void QtInteraction::errorBox(const QString& caption, const QString& text) {
    showBox(QMessageBox::Critical, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

int QtInteraction::threeButtons(const QString& caption, const QString& text, Icon icon, const QStringList& buttons,
                                const QStringList& hints) {
    FocusReturn focus;
    QMessageBox box(qtIcon(icon), caption, boxText(text), QMessageBox::NoButton, boxParent());
    QList<QAbstractButton*> ours;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // All of one role, so the box finds no Escape button and ignores Escape and the close button.
        QPushButton* b = box.addButton(buttons[i], QMessageBox::ActionRole);
        if (i < hints.size())
            b->setToolTip(hints[i]);
        ours << b;
    }
    if (!ours.isEmpty())
        box.setDefaultButton(static_cast<QPushButton*>(ours.first()));
    box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    for (;;) {
        box.exec();
        const qsizetype chosen = ours.indexOf(box.clickedButton());
        if (chosen >= 0 || ours.isEmpty())
            return int(chosen);
    }
}

QString QtInteraction::openFileName(const QString& caption, const QString& startDir, const QString& filter) {
    FocusReturn focus;
    return QFileDialog::getOpenFileName(boxParent(), caption, startFolder(startDir), qtFileFilter(filter), nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString QtInteraction::saveFileName(const QString& caption, const QString& startDir, const QString& filter,
                                    const QString& suggestedName) {
    FocusReturn focus;
    QString start = startFolder(startDir);
    if (!suggestedName.isEmpty())
        start = start.isEmpty() ? suggestedName : QDir(start).filePath(suggestedName);
    return QFileDialog::getSaveFileName(boxParent(), caption, start, qtFileFilter(filter), nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString QtInteraction::folderName(const QString& caption, const QString& startDir) {
    FocusReturn focus;
    return QFileDialog::getExistingDirectory(boxParent(), caption, startFolder(startDir));
}

int QtInteraction::runModal(QDialog* dialog) { return dialog->exec(); }

bool QtInteraction::openWithShell(const QString& path) {
    // A web address as it is; anything else names a file.
    const bool web = path.contains(QLatin1String("://"));
    return QDesktopServices::openUrl(web ? QUrl(path) : QUrl::fromLocalFile(path));
}

QPrintPreviewDialog* makePreviewDialog(const report::Document& doc, int zoomPercent, QPrinter* printer,
                                       QWidget* parent) {
    report::preparePrinter(*printer, doc);
    auto* dialog = new QPrintPreviewDialog(printer, parent);
    if (!doc.caption.isEmpty())
        dialog->setWindowTitle(doc.caption);
    // Printing from the preview goes through here again with the chosen printer: the same pages,
    // not a new layout, so a reprint shows the totals the preview showed.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [&doc](QPrinter* target) { report::printDocument(doc, *target); });
    if (auto* view = dialog->findChild<QPrintPreviewWidget*>()) {
        view->setZoomMode(QPrintPreviewWidget::CustomZoom);
        view->setZoomFactor(qMax(10, zoomPercent) / 100.0);
    }
    return dialog;
}

void QtInteraction::showPreview(const report::Document& doc, int zoomPercent) {
    FocusReturn focus;
    QPrinter printer(QPrinter::HighResolution);
    std::unique_ptr<QPrintPreviewDialog> dialog(makePreviewDialog(doc, zoomPercent, &printer, boxParent()));
    dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    dialog->exec();
}

TfrmGauge* QtInteraction::messageWindow() const { return m_gauge.data(); }

TfrmGauge1* QtInteraction::progressWindow() const { return m_progress.data(); }

TfrmGauge* QtInteraction::gauge() {
    if (!m_gauge)
        m_gauge = new TfrmGauge;
    return m_gauge;
}

TfrmGauge1* QtInteraction::progress() {
    if (!m_progress)
        m_progress = new TfrmGauge1;
    return m_progress;
}

void QtInteraction::showMessageWindow(const QString& line) {
    TfrmGauge* w = gauge();
    w->setLine(line);
    if (!w->isVisible()) {
        centreOnScreen(w);
        w->show();
    }
    processPendingEvents();
}

void QtInteraction::addMessageLine(const QString& line) {
    gauge()->addLine(line);
    processPendingEvents();
}

void QtInteraction::hideMessageWindow() {
    if (m_gauge)
        m_gauge->hide();
    processPendingEvents();
}

void QtInteraction::showProgress(int min, int max, int step, const QString& header) {
    TfrmGauge1* w = progress();
    w->start(min, max, step, header);
    if (!w->isVisible()) {
        centreOnScreen(w);
        w->show();
    }
    processPendingEvents();
}

void QtInteraction::stepProgress(const QString& text) {
    progress()->stepIt(text);
    processPendingEvents();
}

void QtInteraction::hideProgress() {
    if (m_progress)
        m_progress->hide();
    processPendingEvents();
}

}  // namespace ia
