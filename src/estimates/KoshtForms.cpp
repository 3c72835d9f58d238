#include "estimates/KoshtForms.h"

namespace est {

const QString kFormLoadError = QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");
const QString kFormNoData = QStringLiteral("Інформація відсутня !");

bool PreviewR_koshtPr(const FormSource&) { return false; }
bool PreviewR_koshtzsfPr(const FormSource&) { return false; }
bool PreviewR_planPr(const FormSource&) { return false; }
bool PreviewR_ikoshtPr(const FormSource&) { return false; }
bool PreviewR_ikoshtzsfPr(const FormSource&) { return false; }
bool PreviewR_iplanPr(const FormSource&) { return false; }

FormMode formModeOf(const QString& vrosp) {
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
