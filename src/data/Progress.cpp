#include "data/Progress.h"

#include "platform/interaction/Interaction.h"

void ShowMessageWindow(const QString& line) { ia::ui().showMessageWindow(line); }
void AddMessageLine(const QString& line) { ia::ui().addMessageLine(line); }
void HideMessageWindow() { ia::ui().hideMessageWindow(); }

void ShowProgress(int min, int max, int step, const QString& header) { ia::ui().showProgress(min, max, step, header); }
void StepProgress(const QString& text) { ia::ui().stepProgress(text); }
void HideProgress() { ia::ui().hideProgress(); }
