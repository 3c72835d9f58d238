// Every box, file dialog, shell open and modal run of the program goes through ia::ui(), so tests
// can script them. This guards that no source file outside the interaction layer calls Qt's own.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString withoutLineComments(const QString& line) {
    const qsizetype at = line.indexOf(QStringLiteral("//"));
    return at < 0 ? line : line.left(at);
}

}  // namespace

TEST(DirectCalls, OnlyTheInteractionLayerTalksToTheUserDirectly) {
    const QString src = QStringLiteral(MIR_SOURCE_DIR "/src");
    const QString allowed = src + QStringLiteral("/platform/interaction/");
    // Dialog classes by name, and exec() of something whose name says it is a window. sql::Query
    // has an exec() too, so a bare ".exec()" cannot be refused outright.
    const QRegularExpression forbidden(QStringLiteral(
        R"(\bQMessageBox\b|\bQFileDialog\b|\bQDesktopServices\b|\bQDialog::exec\b|)"
        R"(\b\w*(?:[dD]lg|[dD]ialog|[fF]rm|[fF]orm|[bB]ox|[pP]icker|[wW]indow)\w*\s*(?:\.|->)\s*exec\s*\(\s*\))"));
    const QRegularExpression bareExec(QStringLiteral(R"((?<![\w.>:])exec\s*\(\s*\))"));

    QStringList offences;
    int files = 0;
    QDirIterator it(src, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(allowed))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        const QString content = QString::fromUtf8(f.readAll());
        // Inside a window class a plain exec() is QDialog::exec.
        const bool dialogClass = content.contains(QStringLiteral("QDialog"));
        int lineNo = 0;
        for (const QString& raw : content.split(QLatin1Char('\n'))) {
            ++lineNo;
            const QString line = withoutLineComments(raw);
            if (line.contains(forbidden) || (dialogClass && line.contains(bareExec)))
                offences << QStringLiteral("%1:%2: %3").arg(path.mid(src.size() + 1)).arg(lineNo).arg(raw.trimmed());
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_TRUE(offences.isEmpty()) << offences.join(QLatin1Char('\n')).toStdString();
}
