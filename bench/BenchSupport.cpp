/*
 * Buffers table records, sets up a data module on a folder, and runs benchmarks under a
 * QApplication. Records added to a batch reach the table in blocks, and the last part block is
 * written only by finish(), so a batch must end with that call.
 */
#include "BenchSupport.h"

#include <QApplication>

namespace bench {

RecordBatch::RecordBatch(dbf::DbfFile& file, qint64 batchRows)
    : file_(file), len_(file.recordLength()), limit_(qint64(file.recordLength()) * batchRows) {
    batch_.reserve(int(limit_));
}

void RecordBatch::add(const QByteArray& record) {
    batch_.append(record);
    // The limit counts bytes: with 339-byte records and 4096 rows it is 1,388,544.
    if (batch_.size() >= limit_)
        flush();
}

void RecordBatch::flush() {
    if (batch_.isEmpty())
        return;
    file_.appendRaw(batch_.constData(), batch_.size() / len_);
    batch_.clear();
}

void RecordBatch::finish() {
    flush();
    file_.finish();
}

DataModule::DataModule(const QString& folder, const QDate& today, const std::function<void(Settings&)>& configure) {
    resetSettings();
    setToday(today);
    if (configure)
        configure(settings());
    data = std::make_unique<sql::Connection>(folder);
    ndi = std::make_unique<sql::Connection>(folder + QStringLiteral("/NDI"));
    module.setConnections(ndi.get(), data.get());
}

DataModule::~DataModule() {
    // The connections are declared after the module and so are destroyed before it; it must drop
    // its pointers to them first.
    module.setConnections(nullptr, nullptr);
    setToday(QDate());
    resetSettings();
}

int runWithWidgets(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
