// Start-up: the application, the main window, the data module; the main window's first showing
// loads the data folder, and closing it ends the program.
#include "app/clMainForm.h"
#include "data/clDm.h"
#include "changes/Register.h"
#include "commitments/Register.h"
#include "distrib/Register.h"
#include "documents/Register.h"
#include "documents/orders/Register.h"
#include "estimates/Register.h"
#include "exchange/Register.h"
#include "plans/Register.h"
#include "platform/interaction/QtInteraction.h"
#include "refbooks/Register.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MIRVOLKA"));
    QApplication::setApplicationVersion(programVersion());
    ia::useUkrainianLocale();
    ia::installQtTranslations();

    registerRefbooks();
    registerDocuments();
    registerCommitments();
    registerPayOrders();
    registerExchange();
    registerEstimates();
    registerDistrib();
    registerChanges();
    registerPlans();
    TfrmMainForm mainForm;
    Tdm dataModule;  // reads the settings
    mainForm.show();
    return app.exec();
}
