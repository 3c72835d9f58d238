#include "app/clMainForm.h"

#include "app/EntryPoints.h"
#include "app/clGuideHlp.h"
#include "app/Maintenance.h"
#include "app/clConfsum.h"
#include "app/clNastr.h"
#include "data/Helpers.h"
#include "data/Progress.h"
#include "data/Settings.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/sql/Connection.h"
#include "platform/text/UserError.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/NamePanel.h"
#include "platform/widgets/Placement.h"
#include "platform/widgets/StatusHints.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#ifndef MIR_VERSION
#define MIR_VERSION "0.0.0"
#endif

TfrmMainForm* frmMainForm = nullptr;

const QString TfrmMainForm::kFillBudgets = QStringLiteral("Заповніть довідник бюджетів");

MainEntryPoints& entryPoints() {
    // The commands that live in this folder are in the table from the start; the other parts put
    // theirs in when they join.
    static MainEntryPoints points = [] {
        MainEntryPoints p;
        installMaintenance(p);
        return p;
    }();
    return points;
}

QString programVersion() {
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringLiteral(MIR_VERSION) : v;
}

namespace {

bool isLocalBudget(const QString& vidB) { return vidB == u"ТКВМБ" || vidB == u"ПКВМБ"; }

// A folder the program cannot work on: the technical text for the log, and the user's words, which
// say which of the two folders it is.
class FolderError : public std::runtime_error, public text::UserError {
public:
    FolderError(const QString& technical, const QString& forUser)
        : std::runtime_error(technical.toStdString()), m_forUser(forUser) {}
    QString userMessage() const override { return m_forUser; }

private:
    QString m_forUser;
};

// A connection on `folder` (`what` names it for the user: "бази даних", "довідників"), refused
// when the folder is missing or cannot be read.
std::unique_ptr<sql::Connection> openFolder(const QString& folder, const QString& what) {
    const QFileInfo info(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    if (!info.isDir())
        throw FolderError(QStringLiteral("no folder %1").arg(shown),
                          QStringLiteral("Папку %1 %2 не знайдено!").arg(what, shown));
    if (!(info.isReadable() && info.isExecutable()))
        throw FolderError(QStringLiteral("no access to folder %1").arg(shown),
                          QStringLiteral("Немає доступу до папки %1 %2!").arg(what, shown));
    return std::make_unique<sql::Connection>(folder);
}

QPushButton* commandButton(const QString& caption, const char* name) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QAction* menuEntry(QMenu* menu, const QString& caption, const QString& hint = QString()) {
    QAction* a = menu->addAction(caption);
    if (!hint.isEmpty())
        a->setStatusTip(hint);
    return a;
}

}  // namespace

TfrmMainForm::TfrmMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMainForm"));
    frmMainForm = this;
    buildWindow();
    sbPanel2->setText(QStringLiteral("v.") + programVersion());
}

TfrmMainForm::~TfrmMainForm() {
    if (dm)
        dm->setConnections(nullptr, nullptr);
    if (frmMainForm == this)
        frmMainForm = nullptr;
}

void TfrmMainForm::buildWindow() {
    setWindowTitle(QStringLiteral("Облік фінансових документів"));

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* columns = new QHBoxLayout(central);

    // The command buttons.
    auto* left = new QVBoxLayout;
    btKosht = commandButton(QStringLiteral("Кошториси"), "btKosht");
    btOrder = commandButton(QStringLiteral("Розпорядження (МБ)"), "btOrder");
    btDistrib = commandButton(QStringLiteral("Розподіл"), "btDistrib");
    btDocum = commandButton(QStringLiteral("Платіжні документи"), "btDocum");
    btBooks = commandButton(QStringLiteral("Довідники"), "btBooks");
    btFind = commandButton(QStringLiteral("Пошук документів"), "btFind");
    btExport = commandButton(QStringLiteral("Експорт документів"), "btExport");
    btImport = commandButton(QStringLiteral("Документи на МД"), "btImport");
    btService = commandButton(QStringLiteral("Сервіс"), "btService");
    btExit = commandButton(QStringLiteral("Вихід"), "btExit");
    for (QPushButton* b : {btKosht, btOrder, btDistrib, btDocum, btBooks, btFind, btExport, btImport, btService, btExit})
        left->addWidget(b);
    left->addStretch();
    columns->addLayout(left);

    // The estimates menu.
    pmKosht = new QMenu(this);
    pmKosht->setObjectName(QStringLiteral("pmKosht"));
    kosht = {
        menuEntry(pmKosht, QStringLiteral("Кошторис та помісячний план"),
                  QStringLiteral("Форм. розп.показн. кошт. та поміс. планів підвід.установ")),
        menuEntry(pmKosht, QStringLiteral("Зміни кошторису та поміс. плану за довідками Мінфіну"),
                  QStringLiteral("Форм. змін розп. показн. кошт.та поміс.планів підвід. установ за дов.Мінфіну")),
        menuEntry(pmKosht, QStringLiteral("Зміни кошторису та поміс. плану за довідками ГРК"),
                  QStringLiteral("Форм. змін розп. показн.кошт.та поміс. планів  підвід.установ за дов.Гол.розп.")),
        menuEntry(pmKosht, QStringLiteral("Уточнений кошторис"), QStringLiteral("Форм. уточн. кошторису (з урах. змін)")),
        menuEntry(pmKosht, QStringLiteral("План використання бюджетних коштів "),
                  QStringLiteral("Формування плану використання бюджетних коштів")),
        menuEntry(pmKosht, QStringLiteral("Налаштування параметрів"),
                  QStringLiteral("Налаштування параметрів формування кошторисів")),
        menuEntry(pmKosht, QStringLiteral("Сервіс (стиснення бази кошторисів та поміс.планів) "),
                  QStringLiteral("Стиснення бази річних кошторисів та помісячних планів")),
        menuEntry(pmKosht, QStringLiteral("Сервіс (збереж. бази кошторисів та поміс.планів в архів)"),
                  QStringLiteral("Збереж. бази звед.річних кошт.та поміс. планів в архів")),
        menuEntry(pmKosht, QStringLiteral("Призначення програми"), QStringLiteral("Опис функцій меню \"Кошториси\"")),
    };
    btKosht->setMenu(pmKosht);
    const MainEntryPoints::Command MainEntryPoints::* koshtCommands[9] = {
        &MainEntryPoints::ShowR_Kosht,  &MainEntryPoints::ShowR_KoshtZm,      &MainEntryPoints::ShowR_KoshtZmGl,
        &MainEntryPoints::ShowR_KoshtUz, &MainEntryPoints::ShowR_PlanV,       nullptr,
        &MainEntryPoints::CompressYearTables, &MainEntryPoints::ArchiveYearTables, &MainEntryPoints::ShowKoshtHlp};
    for (int i = 0; i < 9; ++i) {
        if (koshtCommands[i])
            connect(kosht[i], &QAction::triggered, this,
                    [this, i, koshtCommands] { command(entryPoints().*koshtCommands[i]); });
    }
    connect(kosht[5], &QAction::triggered, this, [this] { command([this] { ShowEstimateSettings(this); }); });

    // The menu of books.
    pmBooks = new QMenu(this);
    pmBooks->setObjectName(QStringLiteral("pmBooks"));
    books = {
        menuEntry(pmBooks, QStringLiteral("Бюджети")),
        menuEntry(pmBooks, QStringLiteral("Програми (ДБ)"),
                  QStringLiteral("Програмна класифікація видатків та кредитування державного бюджету (ПКВКДБ)")),
        menuEntry(pmBooks, QStringLiteral("Функції")),
        menuEntry(pmBooks, QStringLiteral("Рахунки (розподіл-дебет)")),
        menuEntry(pmBooks, QStringLiteral("Рахунки (розподіл-кредит)")),
        menuEntry(pmBooks, QStringLiteral("Рахунки (видатки)")),
        menuEntry(pmBooks, QStringLiteral("Мережа")),
        menuEntry(pmBooks, QStringLiteral("Економічна класифікація")),
        menuEntry(pmBooks, QStringLiteral("Банки")),
        menuEntry(pmBooks, QStringLiteral("Призначення плажежу")),
        menuEntry(pmBooks, QStringLiteral("Отримувачі коштів")),
        menuEntry(pmBooks, QStringLiteral("Фонди")),
        menuEntry(pmBooks, QStringLiteral("Відомства (МБ)")),
        menuEntry(pmBooks, QStringLiteral("Програми (МБ)"),
                  QStringLiteral("Програмна класифікація видатків та кредитування місцевих бюджетів (ПКВКМБ) ")),
        menuEntry(pmBooks, QStringLiteral("Поновлення довідників")),
    };
    for (int i = 0; i < kBookCount; ++i)
        connect(books[i], &QAction::triggered, this, [this, i] { command([this, i] { openBook(Book(i)); }); });
    connect(pmBooks, &QMenu::aboutToShow, this, &TfrmMainForm::adjustBooksMenu);
    btBooks->setMenu(pmBooks);

    // The service menu.
    pmService = new QMenu(this);
    pmService->setObjectName(QStringLiteral("pmService"));
    service = {
        menuEntry(pmService, QStringLiteral("Стиснути базу документів")),
        menuEntry(pmService, QStringLiteral("Стиснути базу довідників")),
        menuEntry(pmService, QStringLiteral("Зберегти базу документів в архів")),
        menuEntry(pmService, QStringLiteral("Очистити базу даних документів")),
    };
    const MainEntryPoints::Command MainEntryPoints::* serviceCommands[4] = {
        &MainEntryPoints::CompressDocuments, &MainEntryPoints::CompressBooks, &MainEntryPoints::ArchiveDocuments,
        &MainEntryPoints::ShowClear};
    for (int i = 0; i < 4; ++i)
        connect(service[i], &QAction::triggered, this,
                [this, i, serviceCommands] { command(entryPoints().*serviceCommands[i]); });
    btService->setMenu(pmService);

    connect(btOrder, &QPushButton::clicked, this, [this] { command([this] { btOrderClick(); }); });
    connect(btDistrib, &QPushButton::clicked, this, [this] { command(entryPoints().ShowR_Distrib); });
    connect(btDocum, &QPushButton::clicked, this, [this] { command([this] { btDocumClick(); }); });
    connect(btFind, &QPushButton::clicked, this, [this] { command(entryPoints().ShowFndR_Docum); });
    connect(btExport, &QPushButton::clicked, this, [this] { command(entryPoints().ShowExpR_Docum); });
    connect(btImport, &QPushButton::clicked, this, [this] { command(entryPoints().ShowImR_Docum); });
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);

    // The right-hand side: settings, budget, data folder, help.
    auto* right = new QVBoxLayout;
    btNastr = commandButton(QStringLiteral("Налаштування"), "btNastr");
    connect(btNastr, &QPushButton::clicked, this, [this] { command([this] { btNastrClick(); }); });
    right->addWidget(btNastr, 0, Qt::AlignLeft);
    right->addStretch();

    right->addWidget(new QLabel(QStringLiteral("Бюджет:")));
    cxBudget = new ButtonEdit;
    cxBudget->setObjectName(QStringLiteral("cxBudget"));
    cxBudget->setDigitsMask(10);
    cxBudget->setToolTip(QStringLiteral("Бюджет"));
    cxBudget->installEventFilter(this);
    // The field is narrow for code, KVK and name: its hint shows the whole text.
    connect(cxBudget, &QLineEdit::textChanged, this, [this](const QString& text) {
        cxBudget->setToolTip(text.isEmpty() || text == kFillBudgets ? QStringLiteral("Бюджет") : text);
    });
    connect(cxBudget, &ButtonEdit::buttonClicked, this,
            [this] { ia::guarded([this] { cxBudgetPropertiesButtonClick(); }); });
    right->addWidget(cxBudget);

    right->addWidget(new QLabel(QStringLiteral("Шлях до файлів бази даних:")));
    edDir = new FolderEdit;
    edDir->setObjectName(QStringLiteral("edDir"));
    // The folder changes when it is chosen or its typed text is confirmed, never on each
    // keystroke: every prefix of a path being typed would reload everything. Enter and the
    // chooser read the books again also for the folder already connected (a book copied into
    // NDI by hand is then in force at once); passing through the field reads nothing again.
    connect(edDir, &QLineEdit::editingFinished, this, [this] { folderConfirmed(false); });
    connect(edDir, &FolderEdit::folderChosen, this, [this] { folderConfirmed(true); });
    EnterAsTab::setMovesFocus(edDir, false);  // its Enter is caught in eventFilter, then moves on
    edDir->installEventFilter(this);
    right->addWidget(edDir);
    right->addStretch();

    dxfPictureButton1 = new QToolButton;
    dxfPictureButton1->setObjectName(QStringLiteral("dxfPictureButton1"));
    dxfPictureButton1->setAutoRaise(true);
    dxfPictureButton1->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    dxfPictureButton1->setIconSize(QSize(32, 32));
    dxfPictureButton1->setToolTip(QStringLiteral("Довідка"));
    connect(dxfPictureButton1, &QToolButton::clicked, this, [this] { command([this] { openHelp(); }); });
    right->addWidget(dxfPictureButton1, 0, Qt::AlignRight);
    columns->addLayout(right, 1);

    // The status bar: the budget (and the hints) on the left, the version on the right. The left
    // panel's size never follows its text (a long hint or name is cut short with "…"), so the
    // version always keeps its room.
    sbPanel1 = new NamePanel(nullptr, kBudgetPanelWidth);
    sbPanel1->setFrameStyle(QFrame::NoFrame);
    sbPanel1->setObjectName(QStringLiteral("sbPanel1"));
    sbPanel2 = new QLabel;
    sbPanel2->setObjectName(QStringLiteral("sbPanel2"));
    sbPanel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusBar()->setObjectName(QStringLiteral("sb"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(sbPanel1, 1);
    statusBar()->addPermanentWidget(sbPanel2);
    StatusHints::attach(this, sbPanel1);
    EnterAsTab::install(this);

    resize(412, 262);
    setFixedSize(size().expandedTo(sizeHint()));
    if (!Placement::keep(this)) {
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

void TfrmMainForm::command(const std::function<void()>& action) {
    if (!action)
        return;
    ia::guarded([this, &action] {
        leaveBudgetField();
        action();
    });
}

void TfrmMainForm::leaveBudgetField() {
    if (m_budgetPending)
        cxBudgetExit();
}

// ---------------------------------------------------------------------------------------------
// Loading

void TfrmMainForm::FormShow() {
    ShowMessageWindow(QStringLiteral("Завантаження модулів програми ..."));
    struct Hide {
        ~Hide() { HideMessageWindow(); }
    } hide;
    edDir->setText(QDir::toNativeSeparators(programFolder()));
    edDirChange();
    if (!dm->dxMemR_ZPBudg.isEmpty())
        dm->locateBudget(settings().BUDG);
    showCurrentBudget();
}

void TfrmMainForm::showCurrentBudget() {
    if (dm->dxMemR_ZPBudg.isEmpty()) {
        showBudgetText(kFillBudgets);
        return;
    }
    showBudgetText(dm->budgetThreeParts());
}

void TfrmMainForm::showBudgetText(const QString& text) {
    cxBudget->setText(text);
    // The code is what tells budgets apart: the narrow field shows the start of the text.
    cxBudget->setCursorPosition(0);
}

void TfrmMainForm::folderConfirmed(bool evenIfSame) {
    if (!evenIfSame && edDir->text() == m_connectedDir)
        return;
    ia::guarded([this] {
        if (edDirChange())
            showCurrentBudget();
    });
}

bool TfrmMainForm::edDirChange() {
    const QString shown = edDir->text();
    const QString folder = QDir::fromNativeSeparators(shown);
    std::unique_ptr<sql::Connection> data;
    std::unique_ptr<sql::Connection> ndi;
    // Both connections are made before either replaces the old one, so a folder that cannot be
    // connected leaves the program on the folder it had.
    try {
        data = openFolder(folder, QStringLiteral("бази даних"));
        ndi = openFolder(files::resolve(folder + QStringLiteral("/NDI")), QStringLiteral("довідників"));
    } catch (const std::exception& e) {
        if (!m_connectedDir.isNull())
            edDir->setText(m_connectedDir);
        ia::ui().appError(text::userMessageOf(e));
        return false;
    }
    ADOConnection1 = std::move(ndi);
    ADOConnection2 = std::move(data);
    dm->setConnections(ADOConnection1.get(), ADOConnection2.get());
    m_connectedDir = shown;
    dm->LoadDataFolder();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The budget field

void TfrmMainForm::cxBudgetPropertiesButtonClick() {
    const auto& select = entryPoints().SelectBudg;
    if (!select)
        return;
    const MainEntryPoints::Pick pick = select(cxBudget->text());
    showBudgetText(pick.Code);
    if (!pick.Confirmed)
        return;
    dm->leaveUnstoredBudget();
    setBudgChosen(dm->budgetThreeParts());
    showBudgetText(settings().BUDG);
    // The kind, VidB and the classifiers follow when the field is left; a command started
    // without leaving it leaves it first.
    m_budgetPending = true;
}

void TfrmMainForm::cxBudgetExit() {
    // With an empty budget book there is no budget to take over; BUDG keeps what it holds.
    m_budgetPending = false;
    if (dm->dxMemR_ZPBudg.isEmpty())
        return;
    dm->leaveUnstoredBudget();
    Settings& s = settings();
    setBudgChosen(dm->budgetThreeParts());
    s.VidB = dm->budgetText(QStringLiteral("Vidb"));
    if (dm->budgetText(QStringLiteral("Code")) != kStateBudgetCode) {
        s.BudgKind = QStringLiteral("МБ");
        if (dm->kvkMbFileExists())
            dm->reopenKvkMb();
    } else {
        s.BudgKind = QStringLiteral("ДБ");
        dm->LoadProgramClassifier();
    }
    s.VidB = dm->budgetText(QStringLiteral("Vidb"));
    if (isLocalBudget(s.VidB))
        dm->reopenTPklvkmb();
}

bool TfrmMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edDir && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            folderConfirmed(true);
            focusNextChild();  // and on to the next field, as Enter does in every field
            return true;
        }
    }
    if (watched == cxBudget && event->type() == QEvent::FocusIn)
        m_budgetPending = true;
    if (watched == cxBudget && event->type() == QEvent::FocusOut) {
        // Another window taking the focus (a picker, a box) is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            ia::guarded([this] { cxBudgetExit(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Activation and closing

void TfrmMainForm::FormActivate() {
    // The program's numbers are always written and read with "." (text::NumberFormat and the
    // editors), so there is no separator to set here.
    sbPanel1->setText(budgAfterSecondDash(settings().BUDG));
    // The whole name: the window widens when a name needs more room than the panel has, as far as
    // the screen allows; beyond that the name is cut short and the version keeps its place.
    const int needed = sbPanel1->fontMetrics().horizontalAdvance(sbPanel1->text()) + 2 * sbPanel1->margin() + 8;
    if (sbPanel1->minimumWidth() >= needed)
        return;
    // What the status bar needs besides the panel: the version, the spacing and the margins.
    const int besides = sbPanel2->sizeHint().width() + 4 * std::max(0, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing)) + 24;
    int widest = QWIDGETSIZE_MAX;
    if (const QScreen* s = screen())
        widest = s->availableGeometry().width() - std::max(0, frameGeometry().width() - width());
    const int windowWidth = std::max(width(), std::min(needed + besides, widest));
    sbPanel1->setMinimumWidth(std::clamp(needed, kBudgetPanelWidth, std::max(kBudgetPanelWidth, windowWidth - besides)));
    if (QLayout* l = layout())
        l->activate();
    setFixedSize(QSize(windowWidth, height()).expandedTo(minimumSizeHint()));
}

void TfrmMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ia::guarded([this] { FormShow(); });
    FormActivate();
}

void TfrmMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmMainForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TfrmMainForm::FormClose() {
    if (m_closed)
        return;
    m_closed = true;
    QList<QPair<QString, QString>> values;
    if (dm && !dm->dxMemR_ZPBudg.isEmpty()) {
        dm->leaveUnstoredBudget();
        values.append({QStringLiteral("BUDG"), dm->budgetFourParts()});
    }
    values.append({QStringLiteral("SumK"), settings().SumK});
    QString error;
    if (!writeSettingKeys(values, &error))
        ia::ui().appError(error);
    if (dm) {
        dm->closeQueries();
        dm->setConnections(nullptr, nullptr);
    }
    ADOConnection1.reset();
    ADOConnection2.reset();
}

// ---------------------------------------------------------------------------------------------
// Commands

QString TfrmMainForm::spendingUnitQuestion() {
    return QStringLiteral(
        "В меню \"Довідники->Бюджети\" перевірте та при необхідності виправте значеннея коду "
        "розпорядника(КПОЛ)\r\nвідповідно до Єдиного реєстру розпорядників та одержувачів бюджетних "
        "коштів !\r\n\r\nПродовжити роботу в меню Платіжні документи ?");
}

void TfrmMainForm::btDocumClick() {
    const auto& showDocum = entryPoints().ShowR_Docum;
    if (!showDocum)
        return;
    const QString kpolText = dm->budgetText(QStringLiteral("Kpol")).trimmed();
    bool number = true;
    const qint64 kpol = kpolText.isEmpty() ? 0 : kpolText.toLongLong(&number);
    if (number && (kpol == 0 || kpol == 1) && !ia::ui().warningYesNo(spendingUnitQuestion()))
        return;
    showDocum();
}

void TfrmMainForm::btOrderClick() {
    if (!isLocalBudget(settings().VidB)) {
        ia::ui().message(QStringLiteral("Меню \"Розпорядження\" працює тільки для місцевих бюджетів!"));
        return;
    }
    if (const auto& showOrder = entryPoints().ShowR_Order)
        showOrder();
}

void TfrmMainForm::btNastrClick() {
    ShowSettings(this);
    dm->LoadProgramClassifier();
}

void TfrmMainForm::adjustBooksMenu() {
    const bool republic = settings().cxRiv == u"1";
    books[int(Book::AccD)]->setText(republic ? QStringLiteral("Рахунки відкритих асигн.")
                                             : QStringLiteral("Рахунки (розподіл-дебет)"));
    books[int(Book::AccKr)]->setVisible(!republic);
}

void TfrmMainForm::openBook(Book book) {
    const auto& window = entryPoints().books[int(book)];
    if (!window)
        return;
    const BookInfo& info = bookInfo(book);
    const bool prepared = dm->prepareBook(book, cxBudget->text());
    if (!prepared && !info.openOnFailure)
        return;
    if (book != Book::Budg) {
        window(info.toolBar);
        return;
    }
    // The budget book's current row is the current budget, also when the window was left by an
    // error.
    try {
        window(info.toolBar);
    } catch (...) {
        afterBudgetBookClosed();
        throw;
    }
    afterBudgetBookClosed();
}

void TfrmMainForm::afterBudgetBookClosed() {
    if (dm->dxMemR_ZPBudg.isEmpty()) {
        showBudgetText(kFillBudgets);
        return;
    }
    dm->leaveUnstoredBudget();
    Settings& s = settings();
    showBudgetText(dm->budgetThreeParts());
    s.VidB = dm->budgetText(QStringLiteral("Vidb"));
    s.BudgKind = budgKindOf(dm->budgetText(QStringLiteral("Code")));
    if (s.BudgKind == u"ДБ")
        dm->LoadProgramClassifier();
}

QString TfrmMainForm::helpPath() { return programFolder() + QStringLiteral("/help.html"); }

void TfrmMainForm::openHelp() {
    // The guide is taken from the program's own folder, never from the current one, where any
    // file of that name could stand.
    const QString path = helpPath();
    if (!QFileInfo(path).isFile()) {
        ErrorMessage(QStringLiteral("Не знайдено файл довідки %1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // The desktop's browser shows the guide beside the program, whose windows stay usable while
    // the user follows it step by step. A desktop with nothing to open it with (no launcher set up)
    // gets the guide in a window of the program's own.
    if (ia::ui().openWithShell(path))
        return;
    TfrmGuideHlp window(path, this);
    ia::ui().runModal(&window);
}
