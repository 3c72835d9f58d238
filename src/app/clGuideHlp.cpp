#include "app/clGuideHlp.h"

#include "platform/interaction/Interaction.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TfrmGuideHlp::TfrmGuideHlp(const QString& path, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGuideHlp"));
    setWindowTitle(QStringLiteral("Довідка"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    Memo1 = new QTextBrowser(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Every link comes through followLink(): the browser would try to show a web page itself.
    Memo1->setOpenLinks(false);
    Memo1->setOpenExternalLinks(false);
    connect(Memo1, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { followLink(link); });
    Memo1->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), QTextDocument::HtmlResource);
    layout->addWidget(Memo1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("Закрити"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);
    // A page of the guide at a time, on a 1366x768 screen with its task bar (the screen rules
    // keep it within a smaller one).
    resize(860, 640);
    Memo1->setFocus();
}

void TfrmGuideHlp::followLink(const QUrl& link) {
    const QUrl target = Memo1->source().resolved(link);
    if (target.isLocalFile() || target.scheme().isEmpty()) {
        Memo1->setSource(target, QTextDocument::HtmlResource);
        return;
    }
    if (!ia::ui().openWithShell(target.toString()))
        ia::ui().errorMessage(QStringLiteral("Не вдалося відкрити посилання %1").arg(target.toString()));
}
