#include "data/CutShortNote.h"

#include "platform/dbf/HeldLocks.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/CutShort.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace cutnote {

namespace {

struct ActionWatch;
// The actions running on this thread, innermost last.
thread_local std::vector<ActionWatch*> t_actions;

// One action's watch, and how many of its tables a print of the action has told already: an action
// that previews two forms warns once, unless the second read another table cut short. A table's
// damage is told once in it too, whether a read or a write of it came upon it first.
struct ActionWatch {
    dbf::FindingsOfAction findings;  // each table's damage told once in the action
    sql::CutShortWatch watch;
    qsizetype told = 0;
    ActionWatch() { t_actions.push_back(this); }
    ~ActionWatch() {
        const auto it = std::find(t_actions.begin(), t_actions.end(), this);
        if (it != t_actions.end())
            t_actions.erase(it);
    }
    ActionWatch(const ActionWatch&) = delete;
    ActionWatch& operator=(const ActionWatch&) = delete;
};

}  // namespace

void watchEveryAction() {
    ia::setActionScope([] { return std::static_pointer_cast<void>(std::make_shared<ActionWatch>()); });
}

void takeRows(const MemTable& rows) {
    for (const sql::CutShortRead& read : rows.cutShortReads())
        sql::CutShortWatch::noteRead(read);
}

void tellPrint() {
    if (t_actions.empty())
        return;
    ActionWatch& action = *t_actions.back();
    const qsizetype seen = action.watch.reads().size();
    if (seen <= action.told)
        return;
    action.told = seen;
    ia::ui().warning(action.watch.note(sql::CutShortWatch::Made::Print));
}

void preview(const report::Document& doc, int zoomPercent) {
    tellPrint();
    ia::ui().showPreview(doc, zoomPercent);
}

}  // namespace cutnote
