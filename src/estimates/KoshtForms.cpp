/*
 * Runs the six print forms through one template: an opener picks a form class and a row of flags,
 * and runOpener takes it from connection to closed preview. Control passes through two try blocks,
 * the first ending with a finished document, the second holding only the preview. The
 * treasury-body copy left by an estimate opener stays in the folder for the special-fund opener
 * after it, so PreviewKoshtForms must keep that order.
 */
#include "estimates/KoshtForms.h"

#include "data/CutShortNote.h"
#include "data/Helpers.h"
#include "data/clDm.h"
#include "estimates/KoshtFormCons.h"
#include "estimates/KoshtFormInd.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/Document.h"
#include "platform/sql/Connection.h"

namespace est {

const QString kFormLoadError = QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");
const QString kFormNoData = QStringLiteral("Інформація відсутня !");

namespace {

// What an opener does besides its form: the copy of the treasury-body book it makes or removes,
// whether an empty result is told, and the preview's zoom.
struct OpenerSteps {
    bool copiesUzl;
    bool deletesUzl;
    bool tellsEmpty;
    int zoom;
};

template <class Form>
bool runOpener(Form& form, const FormSource& source, const OpenerSteps& steps) {
    ia::Interaction& ui = ia::ui();
    report::Document doc;
    QString folder;
    try {
        // A null source.db means the shared data connection; the folder is taken from whichever
        // connection is used, so copying and deleting hit the same place.
        sql::Connection& db = source.db ? *source.db : dm->data();
        folder = db.folder();
        if (steps.copiesUzl)
            forms::copyUzl(folder);
        const QString line = form.messageLine();
        if (!line.isEmpty())
            ui.addMessageLine(line);
        form.open(db, source.table);
        // The message window goes before any message box or preview comes up; the catch branches
        // below repeat this because they can be reached before this line.
        ui.hideMessageWindow();
        if (form.qrZdbrTmp.rowCount() == 0) {
            if (steps.tellsEmpty)
                ui.message(kFormNoData);
            return false;
        }
        doc = form.layout();
    } catch (const forms::FormError& e) {
        // A FormError is shown with its own text; other exceptions here give the general load
        // message.
        ui.hideMessageWindow();
        ErrorMessage(e);
        return false;
    } catch (const std::exception&) {
        ui.hideMessageWindow();
        ErrorMessage(kFormLoadError);
        return false;
    }
    // The copy goes once the preview is closed, also when the preview failed.
    try {
        cutnote::preview(doc, steps.zoom);
    } catch (const std::exception& e) {
        if (steps.deletesUzl)
            forms::deleteUzl(folder);
        ErrorMessage(e);
        return false;
    }
    if (steps.deletesUzl)
        forms::deleteUzl(folder);
    return true;
}

}  // namespace

bool PreviewR_koshtPr(const FormSource& source) {
    TfrmR_koshtPr form;
    return runOpener(form, source, {true, false, true, 100});
}

bool PreviewR_koshtzsfPr(const FormSource& source) {
    TfrmR_koshtzsfPr form;
    // No copy is made here, and an empty breakdown returns false without a word to the user.
    return runOpener(form, source, {false, true, false, 100});
}

bool PreviewR_planPr(const FormSource& source) {
    TfrmR_planPr form;
    return runOpener(form, source, {true, true, true, 100});
}

bool PreviewR_ikoshtPr(const FormSource& source) {
    TfrmR_ikoshtPr form;
    return runOpener(form, source, {true, false, true, 80});
}

bool PreviewR_ikoshtzsfPr(const FormSource& source) {
    TfrmR_ikoshtzsfPr form;
    return runOpener(form, source, {false, true, false, 80});
}

bool PreviewR_iplanPr(const FormSource& source) {
    TfrmR_iplanPr form;
    return runOpener(form, source, {true, true, true, 80});
}

FormMode formModeOf(const QString& vrosp) {
    // The match is exact, dot included: "звед" without it gives Individual.
    return vrosp == QStringLiteral("звед.") ? FormMode::Consolidated : FormMode::Individual;
}

void PreviewKoshtForms(FormMode mode, const FormSource& source) {
    if (mode == FormMode::Consolidated) {
        PreviewR_koshtPr(source);
        PreviewR_koshtzsfPr(source);
    } else {
        PreviewR_ikoshtPr(source);
        PreviewR_ikoshtzsfPr(source);
    }
}

void PreviewPlanForm(FormMode mode, const FormSource& source) {
    if (mode == FormMode::Consolidated)
        PreviewR_planPr(source);
    else
        PreviewR_iplanPr(source);
}

}  // namespace est
