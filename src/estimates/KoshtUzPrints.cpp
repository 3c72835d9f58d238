#include "estimates/KoshtUzPrints.h"

#include "data/CutShortNote.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtForms.h"
#include "estimates/KoshtUzForm.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/Document.h"
#include "platform/sql/Connection.h"

#include <stdexcept>

namespace est {
namespace {

KoshtUzContext* g_register = nullptr;

// The kind of schedule the open refined-estimate window has chosen. Without the window there is
// no kind, and the print cannot name its table.
int chosenKind() {
    KoshtUzContext* window = koshtUzRegister();
    if (!window)
        throw std::runtime_error("the refined estimate window is not open");
    bool ok = false;
    const int kind = window->cxNrgl().left(1).toInt(&ok);
    if (!ok || kind < 1 || kind > 3)
        throw std::runtime_error("no kind of schedule chosen: " + window->cxNrgl().toStdString());
    return kind;
}

// What an opener does besides its form: the copy of the treasury-body book it makes before and
// removes after its preview.
struct Steps {
    bool copiesUzl;
    bool deletesUzl;
    int zoom;
};

void runOpener(KoshtUzForm::Scope scope, KoshtUzForm::Variant variant, const Steps& steps) {
    ia::Interaction& ui = ia::ui();
    KoshtUzForm form(scope, variant);
    QString folder;
    report::Document doc;
    try {
        sql::Connection& db = dm->data();
        folder = db.folder();
        // The kind is checked before the copy is made: a print that cannot name its table leaves
        // nothing of its own behind.
        const int kind = chosenKind();
        if (steps.copiesUzl)
            forms::copyUzl(folder);
        form.open(db, koshtUzTable(kind), KoshtUzForm::rowKind(variant, kind, settings().FormMode));
        if (form.qrZdbrTmp.rowCount() == 0) {
            // The copy of the book stays until the next print overwrites it.
            ui.message(kFormNoData);
            return;
        }
    } catch (const std::exception&) {
        ErrorMessage(kFormLoadError);
        return;
    }
    // From here on the print has begun: the copy goes when it ends, also when it fails.
    try {
        doc = form.layout();
        cutnote::preview(doc, steps.zoom);
    } catch (const std::exception&) {
        if (steps.deletesUzl)
            forms::deleteUzl(folder);
        ErrorMessage(kFormLoadError);
        return;
    }
    if (steps.deletesUzl)
        forms::deleteUzl(folder);
}

}  // namespace

KoshtUzContext* koshtUzRegister() { return g_register; }
void setKoshtUzRegister(KoshtUzContext* context) { g_register = context; }

}  // namespace est

using est::KoshtUzForm;

void PreviewR_koshtUzPr() { est::runOpener(KoshtUzForm::Consolidated, KoshtUzForm::Estimate, {true, false, 100}); }

// Reads the copy of the book that the estimate's print has just made.
void PreviewR_koshtzsfUzPr() {
    est::runOpener(KoshtUzForm::Consolidated, KoshtUzForm::SpecialFund, {false, true, 100});
}

void PreviewR_planUzPr(int Fund) {
    settings().FormMode = Fund;
    est::runOpener(KoshtUzForm::Consolidated, KoshtUzForm::Plan, {true, true, 100});
}

void PreviewR_ikoshtUzPr() { est::runOpener(KoshtUzForm::Individual, KoshtUzForm::Estimate, {true, false, 80}); }

void PreviewR_ikoshtzsfUzPr() {
    est::runOpener(KoshtUzForm::Individual, KoshtUzForm::SpecialFund, {false, true, 80});
}

void PreviewR_iplanUzPr(int Fund) {
    settings().FormMode = Fund;
    est::runOpener(KoshtUzForm::Individual, KoshtUzForm::Plan, {true, true, 80});
}
