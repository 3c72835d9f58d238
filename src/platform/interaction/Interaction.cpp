/*
 * Keeps the process-wide pointer to the current interaction and the wrapper that runs action
 * handlers. Callers reach the user through ui(), which gives the installed object or else a
 * default one made on demand. A ForwardingInteraction puts itself into that pointer while it lives
 * and passes calls to its predecessor, so several can be stacked. guarded() turns exceptions from
 * a handler into an error box on whatever ui() gives at that moment.
 */
#include "platform/interaction/Interaction.h"

#include "platform/interaction/QtInteraction.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/text/UserError.h"

#include <QGuiApplication>

#include <memory>

namespace ia {

namespace {

// Not owned: whoever installs an object has to uninstall it before destroying it.
Interaction* g_installed = nullptr;

Interaction& defaultUi() {
    // Made on first use, so a program that never asks anything needs no windows.
    static std::unique_ptr<QtInteraction> instance = std::make_unique<QtInteraction>();
    return *instance;
}

}  // namespace

Interaction& ui() { return g_installed ? *g_installed : defaultUi(); }

void setUi(Interaction* i) { g_installed = i; }

Interaction* installedUi() { return g_installed; }

// Both members are read before setUi(this); afterwards ui() would give this object and it would
// forward to itself. They differ when nothing was installed: m_inner is then the default
// interaction, while m_installed is null.
ForwardingInteraction::ForwardingInteraction() : m_inner(ui()), m_installed(installedUi()) { setUi(this); }
// Restoring the saved pointer, null included, returns to the default without installing it
// explicitly. It is put back whatever is current by now, so stacked objects must go last in, first
// out.
ForwardingInteraction::~ForwardingInteraction() { setUi(m_installed); }

void ForwardingInteraction::errorMessage(const QString& text) { m_inner.errorMessage(text); }
void ForwardingInteraction::appError(const QString& text) { m_inner.appError(text); }
void ForwardingInteraction::message(const QString& text) { m_inner.message(text); }
void ForwardingInteraction::information(const QString& text) { m_inner.information(text); }
// Without this override the base class would turn the warning into message(), and the inner
// interaction's own warning box would never be reached.
void ForwardingInteraction::warning(const QString& text) { m_inner.warning(text); }
bool ForwardingInteraction::warningYesNo(const QString& text) { return m_inner.warningYesNo(text); }
bool ForwardingInteraction::confirmYesNo(const QString& text) { return m_inner.confirmYesNo(text); }
void ForwardingInteraction::errorBox(const QString& caption, const QString& text) { m_inner.errorBox(caption, text); }
int ForwardingInteraction::threeButtons(const QString& caption, const QString& text, Icon icon,
                                        const QStringList& buttons, const QStringList& hints) {
    return m_inner.threeButtons(caption, text, icon, buttons, hints);
}
QString ForwardingInteraction::openFileName(const QString& caption, const QString& startDir, const QString& filter) {
    return m_inner.openFileName(caption, startDir, filter);
}
QString ForwardingInteraction::saveFileName(const QString& caption, const QString& startDir, const QString& filter,
                                            const QString& suggestedName) {
    return m_inner.saveFileName(caption, startDir, filter, suggestedName);
}
QString ForwardingInteraction::folderName(const QString& caption, const QString& startDir) {
    return m_inner.folderName(caption, startDir);
}
int ForwardingInteraction::runModal(QDialog* dialog) { return m_inner.runModal(dialog); }
bool ForwardingInteraction::openWithShell(const QString& path) { return m_inner.openWithShell(path); }
void ForwardingInteraction::showMessageWindow(const QString& line) { m_inner.showMessageWindow(line); }
void ForwardingInteraction::addMessageLine(const QString& line) { m_inner.addMessageLine(line); }
void ForwardingInteraction::hideMessageWindow() { m_inner.hideMessageWindow(); }
void ForwardingInteraction::showProgress(int min, int max, int step, const QString& header) {
    m_inner.showProgress(min, max, step, header);
}
void ForwardingInteraction::stepProgress(const QString& text) { m_inner.stepProgress(text); }
void ForwardingInteraction::hideProgress() { m_inner.hideProgress(); }
// The base version throws, so previews work through a forwarder only because of this override.
void ForwardingInteraction::showPreview(const report::Document& doc, int zoomPercent) {
    m_inner.showPreview(doc, zoomPercent);
}

QString applicationTitle() { return QGuiApplication::applicationDisplayName(); }

QString appErrorText(const QString& text) {
    // The empty check comes first because back() needs at least one character. "Disk full" becomes
    // "Disk full.", while "Disk full!" stays as it is.
    if (!text.isEmpty() && text.back().isLetterOrNumber())
        return text + QLatin1Char('.');
    return text;
}

namespace {
std::function<std::shared_ptr<void>()> g_actionScope;
}  // namespace

void setActionScope(std::function<std::shared_ptr<void>()> scope) { g_actionScope = std::move(scope); }

bool guarded(const std::function<void()>& handler) {
    try {
        // The scope is a local of the try block, so it is released before a catch body runs and an
        // error box appears outside it. Making it inside the try also means that a failure of the
        // scope function is reported like one of the handler.
        const std::shared_ptr<void> scope = g_actionScope ? g_actionScope() : nullptr;
        handler();
        return true;
    } catch (const SilentAbort&) {
        // SilentAbort is itself a std::exception, so its catch has to stand before the general one
        // or the user would get a box.
        return false;
    } catch (const ScriptError&) {
        // A test's script fell short: that must fail the test, not become a box the test ignores.
        throw;
    } catch (const std::exception& e) {
        // The box gets the words meant for the user; the technical text stays in what().
        ui().appError(text::userMessageOf(e));
        return false;
    } catch (...) {
        // Something thrown that is not a std::exception carries no text to show, hence the fixed
        // wording.
        ui().appError(QStringLiteral("Невідома помилка"));
        return false;
    }
}

}  // namespace ia
