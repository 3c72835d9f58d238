/*
 * Queues notice boxes as closures and replays them later on another interaction. Creating a
 * HeldBoxes installs a Holder as the current interaction; notices shown through ui() then land in
 * its queue, calls that need an answer throw, and the rest is forwarded by the base class. The
 * destructor uninstalls the Holder and runs the queue in order. Because the Holder restores what
 * was installed before it, nested objects have to end in reverse order of their creation.
 */
#include "platform/interaction/HeldBoxes.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace ia {

// Installed while the boxes are held back; what it does not hold back or refuse goes on at once.
class HeldBoxes::Holder : public ForwardingInteraction {
public:
    // Moving the queue out lets the closures outlive the Holder, which is destroyed before they
    // run.
    std::vector<std::function<void(Interaction&)>> takeHeld() { return std::move(m_boxes); }
    std::size_t heldCount() const { return m_boxes.size(); }
    // The boxes held from `from` on go before the others.
    void moveToFront(std::size_t from) {
        // With A and B held earlier and C and D added since, from = 2 gives C, D, A, B: both
        // groups keep their own order.
        if (from < m_boxes.size())
            std::rotate(m_boxes.begin(), m_boxes.begin() + std::ptrdiff_t(from), m_boxes.end());
    }

    // The texts are captured by value, since the caller's strings may be gone when the box is
    // replayed.
    void errorMessage(const QString& text) override { hold([text](Interaction& i) { i.errorMessage(text); }); }
    void appError(const QString& text) override { hold([text](Interaction& i) { i.appError(text); }); }
    void message(const QString& text) override { hold([text](Interaction& i) { i.message(text); }); }
    void information(const QString& text) override { hold([text](Interaction& i) { i.information(text); }); }
    void warning(const QString& text) override { hold([text](Interaction& i) { i.warning(text); }); }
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

private:
    void hold(std::function<void(Interaction&)> box) { m_boxes.push_back(std::move(box)); }
    // Being noreturn, it lets the overrides that call it have a result type and no return
    // statement.
    [[noreturn]] static void refuse(const char* what, const QString& text) {
        throw std::logic_error(std::string(what) + " would wait for the user while the boxes are held back: " +
                               text.toStdString());
    }

    std::vector<std::function<void(Interaction&)>> m_boxes;
};

HeldBoxes::HeldBoxes() : m_holder(std::make_unique<Holder>()) {}

void HeldBoxes::first(const std::function<void()>& run) {
    const std::size_t before = m_holder->heldCount();
    try {
        run();
    } catch (...) {
        // A run that throws still gets its boxes moved to the front before the exception goes on.
        m_holder->moveToFront(before);
        throw;
    }
    m_holder->moveToFront(before);
}

HeldBoxes::~HeldBoxes() {
    // The holder goes first, so the boxes meet the interaction that was current before it.
    const auto boxes = m_holder->takeHeld();
    // The reference is taken before the reset because it is read from the Holder; the interaction
    // it names is not owned by the Holder and stays valid.
    Interaction& to = m_holder->inner();
    m_holder.reset();
    // An exception leaving a destructor would end the program. The try surrounds the whole loop,
    // so the first box that throws also ends the replay.
    try {
        for (const auto& box : boxes)
            box(to);
    } catch (...) {
    }
}

}  // namespace ia
