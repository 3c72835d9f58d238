#pragma once
// What the print forms of the registers of changes and of the certificates share: captions of the
// column tables, the date as the registers write it, and the opener's steps around a form.

#include "data/CutShortNote.h"
#include "data/Helpers.h"
#include "data/clDm.h"
#include "estimates/KoshtFormParts.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QString>

#include <functional>

namespace report::kit {
class Stack;
}
namespace sql {
class Connection;
}

namespace chg::forms {

inline const QString kFormLoadError = QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");
inline const QString kFormNoData = QStringLiteral("Інформація відсутня !");
inline const QString kChangeCaption = QStringLiteral("Сума змін (зменшення \"-\", збільшення \"+\")");

est::forms::HeaderCaption* captionNamed(est::forms::TableSpec& s, const QString& name);
// Sets a caption's text.
void retitle(est::forms::TableSpec& s, const QString& name, const QString& text);
// A header row on top of the table: the lead captions grow into it, the amounts get the change
// caption over them.
void addChangeRow(est::forms::TableSpec& s, double height);

// The fonts of the consolidated and the individual registers of changes.
namespace registerFonts {
inline const report::Font kTitleFont(report::Family::TimesNewRoman, 11, true);
inline const report::Font kPlainFont(report::Family::TimesNewRoman, 10);
inline const report::Font kNameFont(report::Family::TimesNewRoman, 9, true);
inline const report::Font kHeadFont(report::Family::TimesNewRoman, 7, true);
inline const report::Font kSmallFont(report::Family::CourierNew, 6, true);
inline const report::Font kPageFont(report::Family::CourierNew, 8, true);
}  // namespace registerFonts

// The message line of a register of changes while its work table is read (none for the special
// fund's breakdown).
QString registerMessageLine(est::forms::WorkTableForm::Variant variant);
// Reads the work table of a register of changes (the plan's or the annual one) into `rows` with the
// spending unit's name N_kpol (by KPOL) and the treasury body's N_uzl (by UZL and VZL: a
// subtotal's empty VZLR matches no body); `where` (a clause with its leading blank, or empty) picks
// the lines, `orderBy` orders them.
void loadRegisterTable(MemTable& rows, sql::Connection& db, bool plan, const QString& where, const QString& orderBy);
// The top of a register's title: the approval block at the top right, `blockWidth` wide, with its
// `seal` line; then, in `titles`, the register's number NR (read by `nr`) and today's date.
// Returns the bottom of the approval block.
double addRegisterApproval(report::Band& t, double width, double blockWidth, const QString& seal);
void addRegisterNumber(report::kit::Stack& titles, const std::function<qint64()>& nr);

// "14 травня 2026р.": a date as the registers and certificates write it.
QString dateText(const QDate& d);

// The signatures of a summary: the head of the institution (PKeru, Keru) and the chief accountant
// (PBuh, Buh), each with "(підпис)" and `personCaption`, then "М.П." and the date to fill in,
// from `top` down. Returns the bottom.
double addUnitSignatures(report::Band& s, double width, double top, const QString& personCaption,
                         const report::Font& font, const report::Font& captionFont);

// What an opener does besides its form: the copy of the treasury-body book it makes or removes,
// and what it tells of an empty selection (nothing when empty).
struct OpenerSteps {
    bool copiesUzl = false;
    bool deletesUzl = false;
    QString emptyMessage;
};

// The opener: the copy, the message line, the query, the message window closed, an empty
// selection told, the modal preview; a failure is told as kFormLoadError and nothing is previewed.
// `Form` has messageLine(), open(sql::Connection&), layout() and the rows in qrZdbrTmp.
template <class Form>
void runOpener(Form& form, const OpenerSteps& steps) {
    ia::Interaction& ui = ia::ui();
    report::Document doc;
    const QString folder = dm->dataDir();
    try {
        if (steps.copiesUzl)
            est::forms::copyUzl(folder);
        const QString line = form.messageLine();
        if (!line.isEmpty())
            ui.addMessageLine(line);
        form.open(dm->data());
        ui.hideMessageWindow();
        if (form.qrZdbrTmp.rowCount() == 0) {
            if (!steps.emptyMessage.isEmpty())
                ui.message(steps.emptyMessage);
            return;
        }
        doc = form.layout();
    } catch (const std::exception&) {
        ui.hideMessageWindow();
        ErrorMessage(kFormLoadError);
        return;
    }
    // The copy goes once the preview is closed, also when the preview failed.
    try {
        cutnote::preview(doc, 100);
    } catch (...) {
        if (steps.deletesUzl)
            est::forms::deleteUzl(folder);
        throw;
    }
    if (steps.deletesUzl)
        est::forms::deleteUzl(folder);
}

}  // namespace chg::forms
