/*
 * Turns row counts reported by a merge into steps of a hundred-part progress bar.
 */
#include "estimates/ImportProgress.h"

#include "data/Progress.h"

namespace est {

ImportProgress::ImportProgress(const QString& header, int rows) : m_header(header), m_wanted(rows >= kFromRows) {}

ImportProgress::~ImportProgress() {
    if (m_shown)
        HideProgress();
}

files::MergeProgress ImportProgress::callback() {
    // The callback holds `this`, so it must not be called after the object is destroyed.
    return [this](int done, int total) { advance(done, total); };
}

void ImportProgress::advance(int done, int total) {
    if (!m_wanted || total <= 0)
        return;
    if (!m_shown) {
        ShowProgress(0, 100, 1, m_header);
        m_shown = true;
    }
    // Widened to 64 bits, since done * 100 overflows an int above 21,474,836 rows.
    const int steps = int(qint64(done) * 100 / total);
    while (m_steps < steps) {
        ++m_steps;
        StepProgress(QStringLiteral("Оброблено рядків: %1 з %2").arg(done).arg(total));
    }
}

}  // namespace est
