#pragma once
// The progress window (ShowProgress) over an import's merge. A merge of a large file takes
// seconds, on the user-interface thread: without the window the screen stands still with no sign
// of work. A small file merges at once and shows nothing.

#include "estimates/KoshtFilesWork.h"

#include <QString>

namespace est {

class ImportProgress {
public:
    // From this many rows a merge takes about a second or more.
    static constexpr int kFromRows = 10000;

    // `header` is the window's title; `rows` the rows the merge will write.
    ImportProgress(const QString& header, int rows);
    ~ImportProgress();  // hides the window if it was shown
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;

    // What the merge calls: the window opens at the start, and its bar moves by a step at every
    // hundredth of the rows.
    files::MergeProgress callback();

private:
    void advance(int done, int total);

    QString m_header;
    bool m_wanted = false;
    bool m_shown = false;
    int m_steps = 0;
};

}  // namespace est
