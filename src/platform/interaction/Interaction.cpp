#include "platform/interaction/Interaction.h"

#include "platform/interaction/QtInteraction.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/text/UserError.h"

#include <QGuiApplication>

#include <memory>

namespace ia {

namespace {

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

QString applicationTitle() { return QGuiApplication::applicationDisplayName(); }

QString appErrorText(const QString& text) {
    if (!text.isEmpty() && text.back().isLetterOrNumber())
        return text + QLatin1Char('.');
    return text;
}

bool guarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const SilentAbort&) {
        return false;
    } catch (const ScriptError&) {
        // A test's script fell short: that must fail the test, not become a box the test ignores.
        throw;
    } catch (const std::exception& e) {
        // The box gets the words meant for the user; the technical text stays in what().
        ui().appError(text::userMessageOf(e));
        return false;
    } catch (...) {
        ui().appError(QStringLiteral("Невідома помилка"));
        return false;
    }
}

}  // namespace ia
