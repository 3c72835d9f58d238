// The windows that write the settings file when they close: the main window (the program's exit),
// "Налаштування програми" and "Налаштування параметрів".

#include "app/clConfsum.h"
#include "app/clMainForm.h"
#include "app/clNastr.h"

#include "support/FailingWrites.h"
#include "support/MainWindowFixture.h"

#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

class SettingsClosingTest : public MainWindowTest {
protected:
    QByteArray iniBytes() const {
        QFile f(folder + "/QZ5Svr.INI");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// A window closed without a change to what the file holds writes nothing, so that a full disk
// cannot fail it: the program's exit on a full disk says nothing. A change is written, and a full
// disk then says that the file was not written; the file keeps what it held.
TEST_F(SettingsClosingTest, ClosingWritesTheFileOnlyWhenSomethingInItChanged) {
    const struct {
        const char* window;
        std::function<void(bool change)> close;
    } cases[] = {
        {"the main window",
         [this](bool change) {
             TfrmMainForm& f = start();
             if (change)
                 settings().SumK = "коп.";
             f.close();
         }},
        {"TfrmNastr",
         [this](bool change) {
             ui.onModal("TfrmNastr", [change](QDialog* d) {
                 if (change)
                     static_cast<TfrmNastr*>(d)->NameK->setText("Казначейство");
                 return int(QDialog::Accepted);
             });
             ShowSettings();
         }},
        {"TfrmConfsum",
         [this](bool change) {
             ui.onModal("TfrmConfsum", [change](QDialog* d) {
                 if (change)
                     static_cast<TfrmConfsum*>(d)->dvik->setText("Відділ освіти");
                 return int(QDialog::Rejected);
             });
             ShowEstimateSettings();
         }},
    };
    fixture::fillBook(folder, "Budget", {{"9900000000", "Державний бюджет", 750, 7501, 0, QVariant(), "ДБ"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        QFile::remove(folder + "/QZ5Svr.INI");
        LoadSettings();
        start();  // the bank book for the settings window
        c.close(false);  // the first closing writes the file whole
        const QByteArray written = iniBytes();
        ASSERT_FALSE(written.isEmpty());
        for (const bool change : {false, true}) {
            SCOPED_TRACE(change);
            resetSettings();
            setProgramFolder(folder);
            LoadSettings();
            start();
            ui.clearShown();
            {
                const failtest::FailingWrite full(1, ENOSPC);
                c.close(change);
                EXPECT_EQ(full.struck(), change);
            }
            EXPECT_EQ(iniBytes(), written);
            if (!change) {
                EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
            } else {
                ASSERT_EQ(ui.texts().size(), 1);
                EXPECT_TRUE(ui.texts()[0].contains(" не записано: на диску немає вільного місця"))
                    << ui.texts()[0].toStdString();
            }
        }
    }
}

}  // namespace
