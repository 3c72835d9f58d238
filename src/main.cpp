// Start-up: the application, the main window, the data module; the main window's first showing
// loads the data folder, and closing it ends the program.
#include "app/clMainForm.h"
#include "data/CutShortNote.h"
#include "data/clDm.h"
#include "RegisterParts.h"
#include "platform/dbf/DbfFile.h"
#include "platform/interaction/QtInteraction.h"
#include "platform/widgets/ReadOnlyLook.h"
#include "platform/widgets/TextFieldGuard.h"
#include "platform/widgets/ScreenFit.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MIRVOLKA"));
    QApplication::setApplicationVersion(programVersion());
    ia::useUkrainianLocale();
    ia::installQtTranslations();
    TextFieldGuard::install();
    ReadOnlyLook::install();  // a field that takes no typing looks it
    screenfit::install();  // every window opens showing its contents, within a laptop's screen
    // A table whose header disagrees with its file is told of in a warning box before it is written.
    dbf::setDamageTeller([](const QString& text) { ia::ui().warning(text); });
    // A print made of a table cut short says so.
    cutnote::watchEveryAction();

    registerEveryPart();
    TfrmMainForm mainForm;
    Tdm dataModule;  // reads the settings
    mainForm.show();
    return app.exec();
}
