#include "platform/interaction/HeldBoxes.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace ia {

class HeldBoxes::Holder : public Interaction {
public:
    Holder() : m_previous(installedUi()) {}

    // The interaction the boxes go to once they are let out.
    Interaction& target() const { return m_previous ? *m_previous : ui(); }
    Interaction* previous() const { return m_previous; }

    void showHeld() {
        std::vector<std::function<void(Interaction&)>> boxes;
        boxes.swap(m_boxes);
        for (const auto& box : boxes)
            box(target());
    }

    void errorMessage(const QString& text) override { hold([text](Interaction& i) { i.errorMessage(text); }); }
    void appError(const QString& text) override { hold([text](Interaction& i) { i.appError(text); }); }
    void message(const QString& text) override { hold([text](Interaction& i) { i.message(text); }); }
    void information(const QString& text) override { hold([text](Interaction& i) { i.information(text); }); }
    void errorBox(const QString& caption, const QString& text) override {
        hold([caption, text](Interaction& i) { i.errorBox(caption, text); });
    }

    bool warningYesNo(const QString& text) override { refuse("a question", text); }
    bool confirmYesNo(const QString& text) override { refuse("a question", text); }
    int threeButtons(const QString& caption, const QString&, Icon, const QStringList&, const QStringList&) override {
        refuse("a question", caption);
    }
    QString openFileName(const QString& caption, const QString&, const QString&) override {
        refuse("a file dialog", caption);
    }
    QString saveFileName(const QString& caption, const QString&, const QString&, const QString&) override {
        refuse("a file dialog", caption);
    }
    QString folderName(const QString& caption, const QString&) override { refuse("a folder dialog", caption); }
    int runModal(QDialog*) override { refuse("a modal window", QString()); }
    bool openWithShell(const QString& path) override { refuse("a shell open", path); }
    void showPreview(const report::Document&, int) override { refuse("a print preview", QString()); }

    void showMessageWindow(const QString& line) override { target().showMessageWindow(line); }
    void addMessageLine(const QString& line) override { target().addMessageLine(line); }
    void hideMessageWindow() override { target().hideMessageWindow(); }
    void showProgress(int min, int max, int step, const QString& header) override {
        target().showProgress(min, max, step, header);
    }
    void stepProgress(const QString& text) override { target().stepProgress(text); }
    void hideProgress() override { target().hideProgress(); }

private:
    void hold(std::function<void(Interaction&)> box) { m_boxes.push_back(std::move(box)); }
    [[noreturn]] static void refuse(const char* what, const QString& text) {
        throw std::logic_error(std::string(what) + " would wait for the user while the boxes are held back: " +
                               text.toStdString());
    }

    Interaction* m_previous;
    std::vector<std::function<void(Interaction&)>> m_boxes;
};

HeldBoxes::HeldBoxes() : m_holder(std::make_unique<Holder>()) { setUi(m_holder.get()); }

HeldBoxes::~HeldBoxes() {
    setUi(m_holder->previous());
    try {
        m_holder->showHeld();
    } catch (...) {
    }
}

}  // namespace ia
