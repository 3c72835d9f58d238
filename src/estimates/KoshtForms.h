#pragma once
// The print forms of the estimates register over the work tables its report builders fill
// (ZdbrTmp.dbf for the annual estimate, ZdbmTmp.dbf for the monthly plan):
//
//  - consolidated ("звед."): the distribution of the consolidated estimate (portrait), its
//    special-fund breakdown (landscape) and the distribution of the consolidated plan (landscape),
//    each grouped by treasury body and spending unit with their totals;
//  - individual ("інд."): the estimate of one spending unit (portrait), its special-fund breakdown
//    and its monthly plan (landscape), with the approved sum in figures and words.
//
// Each opener copies what it needs, reads its work table, shows the modal preview and returns when
// the preview is closed. An opener reports its own failures and its empty result (the builder has
// already run and the message window is showing); it returns whether a preview was shown. The
// estimate opener copies NDI's Uzl.Dbf into the data folder and the special-fund breakdown that
// follows it deletes the copy after its preview; the plan opener does both.

#include <QString>

namespace sql {
class Connection;
}

namespace est {

// Where a form reads. Defaults: the data folder's connection (dm->data()) and the form's own work
// table. The treasury-body book is copied from the NDI subfolder of that connection's folder.
struct FormSource {
    sql::Connection* db = nullptr;
    QString table;
};

// The message shown when an opener fails (a missing work table, book or column, a failed copy).
extern const QString kFormLoadError;
// The message of an estimate or plan with nothing to print.
extern const QString kFormNoData;

// --- consolidated ("звед.")
bool PreviewR_koshtPr(const FormSource& source = {});
bool PreviewR_koshtzsfPr(const FormSource& source = {});
bool PreviewR_planPr(const FormSource& source = {});

// --- individual ("інд.")
bool PreviewR_ikoshtPr(const FormSource& source = {});
bool PreviewR_ikoshtzsfPr(const FormSource& source = {});
bool PreviewR_iplanPr(const FormSource& source = {});

// The estimate kind setting `Vrosp`: "звед." is consolidated, anything else individual.
enum class FormMode { Consolidated, Individual };
FormMode formModeOf(const QString& vrosp);

// What the print menu runs after its builder: the annual estimate's pair (the estimate, then its
// special-fund breakdown, which runs whether or not the first showed anything), or the plan.
void PreviewKoshtForms(FormMode mode, const FormSource& source = {});
void PreviewPlanForm(FormMode mode, const FormSource& source = {});

}  // namespace est
