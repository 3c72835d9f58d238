#include "platform/interaction/Interaction.h"

#include "platform/interaction/QtInteraction.h"
#include "platform/interaction/ScriptedInteraction.h"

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
        ui().appError(QString::fromUtf8(e.what()));
        return false;
    } catch (...) {
        ui().appError(QStringLiteral("Unknown error"));
        return false;
    }
}

}  // namespace ia
