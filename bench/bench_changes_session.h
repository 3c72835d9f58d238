#pragma once
// What the benchmarks of the registers of changes set up alike: the settings they run under and a
// register window open on kind 1 over a data folder.

#include "BenchSupport.h"
#include "data/Settings.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <string>

namespace bench {

// The state budget, the consolidated schedule, amounts in hryvnias.
inline void changesSettings(Settings& s) {
    s.VidB = QStringLiteral("ДБ");
    s.Vrosp = QStringLiteral("звед.");
    s.SumK = QStringLiteral("грн.");
}

// The data module on `folder` and a register window `Window` open on kind 1 (not shown).
template <class Window>
struct ChangesRegister : DataModule {
    std::unique_ptr<Window> w;
    ChangesRegister(const QString& folder, const QDate& today) : DataModule(folder, today, changesSettings) {
        w = std::make_unique<Window>();
        if (w->kind() != 1 || !ui.shown().isEmpty())
            throw std::runtime_error("the register did not open on kind 1");
    }
    ~ChangesRegister() { w.reset(); }
    // Loads the certificates the filter picks; a failure names what the user was shown.
    void load(const QString& filter) {
        w->cxNom->setEditText(filter);
        try {
            w->acExecExecute();
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("the load failed: ") + e.what() + " / " +
                                     ui.texts().join(' ').toStdString());
        }
    }
};

}  // namespace bench
