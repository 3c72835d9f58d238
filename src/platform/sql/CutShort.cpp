/*
 * Collects the cut-short table reads seen by the watches living on a thread and words them as a
 * Ukrainian warning. Constructors and destructors keep a thread-local list of live watches;
 * noteRead() hands a read to each of them, so nested watches both record it. note() then builds
 * the text from one watch's own reads, and told() appends it to a message.
 */
#include "platform/sql/CutShort.h"

#include "platform/text/Words.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace sql {

namespace {
// The watches alive on this thread, innermost last.
thread_local std::vector<CutShortWatch*> t_watches;
}  // namespace

void addCutShort(CutShortReads& reads, const CutShortRead& read) {
    // Equality covers the path and both counts: a table noted as 100 stored, 90 held and later as
    // 100 stored, 95 held gives two entries.
    if (!read.path.isEmpty() && !reads.contains(read))
        reads << read;
}

CutShortWatch::CutShortWatch() { t_watches.push_back(this); }

CutShortWatch::~CutShortWatch() {
    // Searched for, not popped, so that watches ending out of order remove only themselves; a
    // pointer left behind would dangle in noteRead().
    const auto it = std::find(t_watches.begin(), t_watches.end(), this);
    if (it != t_watches.end())
        t_watches.erase(it);
}

void CutShortWatch::add(const CutShortReads& reads) {
    for (const CutShortRead& r : reads)
        addCutShort(m_reads, r);
}

void CutShortWatch::noteRead(const CutShortRead& read) {
    for (CutShortWatch* w : t_watches)
        addCutShort(w->m_reads, read);
}

const CutShortWatch* CutShortWatch::innermost() { return t_watches.empty() ? nullptr : t_watches.back(); }

QString CutShortWatch::note(Made made) const {
    if (m_reads.isEmpty())
        return QString();
    QStringList lines;
    // One arg() call fills all three places in a single pass, so a path containing "%2" stays
    // intact.
    for (const CutShortRead& r : m_reads)
        lines << QStringLiteral("Таблицю %1 обірвано: заголовок каже %2, а цілими у файлі є %3.")
                     .arg(QDir::toNativeSeparators(r.path),
                          text::counted(r.stored, QStringLiteral("запис"), QStringLiteral("записи"), QStringLiteral("записів")),
                          QString::number(r.held));
    if (made == Made::File) {
        lines << QStringLiteral("У файлі лише записи, що є в таблиці цілими: решти записів, що їх рахує заголовок, у ньому немає.");
        lines << QStringLiteral("Якщо записів має бути більше, відновіть таблицю з архівної копії й сформуйте файл знову.");
    } else {
        lines << QStringLiteral("У друці лише записи, що є в таблиці цілими: решти записів, що їх рахує заголовок, у ньому немає.");
        lines << QStringLiteral("Якщо записів має бути більше, відновіть таблицю з архівної копії й надрукуйте знову.");
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString CutShortWatch::told(const QString& message) const {
    const QString n = note(Made::File);
    return n.isEmpty() ? message : message + QStringLiteral("\r\n") + n;
}

}  // namespace sql
