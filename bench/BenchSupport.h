#pragma once
// Pieces every benchmark program repeats: records appended to a table in large batches, the first
// and second (cold) runs timed apart from the warm loop, and a main that builds the windows under
// the offscreen platform.

#include <QByteArray>
#include <QDate>
#include <QElapsedTimer>
#include <QString>

#include <benchmark/benchmark.h>

#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/dbf/DbfFile.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/sql/Connection.h"

#include <functional>
#include <memory>
#include <string>

namespace bench {

// Appends whole records to an open table, `batchRows` at a time: a million single appends would
// cost more than the records themselves.
class RecordBatch {
public:
    explicit RecordBatch(dbf::DbfFile& file, qint64 batchRows = 4096);
    void add(const QByteArray& record);
    // Appends what is left and closes the table's header.
    void finish();

private:
    void flush();
    dbf::DbfFile& file_;
    const int len_;
    const qint64 limit_;
    QByteArray batch_;
};

// Runs `step` once and records its time in milliseconds under the counter `name` (the cold runs
// that pay for indexes, reported apart from the warm loop).
template <class Step>
void timeOnce(benchmark::State& state, const std::string& name, Step&& step) {
    QElapsedTimer clock;
    clock.start();
    step();
    state.counters[name] = double(clock.nsecsElapsed()) / 1e6;
}

// The data module connected to a generated folder (its NDI below it), with fresh settings, the
// given day as today and the caller's settings applied before the connection; the boxes go to `ui`.
// On the way out the module lets go of the folder and the settings and the day are reset.
struct DataModule {
    ia::ScriptedInteraction ui;
    Tdm module;
    std::unique_ptr<sql::Connection> data, ndi;
    DataModule(const QString& folder, const QDate& today, const std::function<void(Settings&)>& configure = {});
    ~DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;
};

// The main of a benchmark that builds windows but never shows them: the offscreen platform unless
// one is chosen, a QApplication, then the benchmarks.
int runWithWidgets(int argc, char** argv);

}  // namespace bench
