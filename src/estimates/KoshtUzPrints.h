#pragma once
// The print forms of the refined estimate. Each reads the refined table of the kind the open
// refined-estimate window has chosen, shows its own preview and reports its own failures. The
// monthly plans take the fund (1 general, 2 special) and keep it in FormMode.

#include <QString>

namespace est {

// What the open refined-estimate window offers its print forms.
class KoshtUzContext {
public:
    virtual ~KoshtUzContext() = default;
    // The kind of schedule as its field shows it ("1 - асигнування", …); the forms take its first
    // character.
    virtual QString cxNrgl() const = 0;
};

// The open window (nullptr when none is open).
KoshtUzContext* koshtUzRegister();
void setKoshtUzRegister(KoshtUzContext* context);

}  // namespace est

// Consolidated forms.
void PreviewR_koshtUzPr();
void PreviewR_koshtzsfUzPr();
void PreviewR_planUzPr(int Fund);
// Individual forms.
void PreviewR_ikoshtUzPr();
void PreviewR_ikoshtzsfUzPr();
void PreviewR_iplanUzPr(int Fund);
