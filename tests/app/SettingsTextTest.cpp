// What a user pastes into a field of the settings window reaches the settings file only as
// characters the file's code page (cp1251) holds as printable text: a blank for each other one,
// nothing for one that shows nothing (a soft hyphen, a zero-width space).
#include "app/clNastr.h"

#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/ScriptedInteraction.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(SettingsText, PastedCharactersNoTableHoldsReachTheFileAsBlanks) {
    QTemporaryDir dir;
    resetSettings();
    setProgramFolder(dir.path());
    auto module = std::make_unique<Tdm>();
    ia::ScriptedInteraction ui;
    const struct {
        QString pasted;
        QByteArray stored;  // the line of the file, in cp1251
    } cases[] = {
        // A zero-width space shows nothing and is dropped; a line separator is a blank.
        {QStringLiteral("ТОВ\u2028Рома\u200Bшка"), QByteArray("NameR=\xD2\xCE\xC2 \xD0\xEE\xEC\xE0\xF8\xEA\xE0")},
        {QStringLiteral("A\x7F" "B\u0085" "C\tD"), QByteArray("NameR=A B C D")},
        {QStringLiteral("A\U0001F600" "B\u00AD" "C"), QByteArray("NameR=A BC")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        ui.onModal("TfrmNastr", [&](QDialog* d) {
            QLineEdit* name = static_cast<TfrmNastr*>(d)->NameR;
            name->selectAll();
            QGuiApplication::clipboard()->setText(c.pasted);
            QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
            QApplication::sendEvent(name, &paste);
            return int(QDialog::Rejected);  // "Закрити" saves what the window holds
        });
        ShowSettings();
        QFile f(dir.filePath("QZ5Svr.INI"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.contains(c.stored + "\r\n")) << bytes.toStdString();
        EXPECT_TRUE(ui.shown().isEmpty());
    }
    module.reset();
    resetSettings();
}

}  // namespace
