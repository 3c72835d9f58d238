#pragma once
// The message and progress windows, as the long operations call them. Every call lets the windows
// repaint at once.

#include <QString>

// Clears the message window and shows it with this one line.
void ShowMessageWindow(const QString& line);
void AddMessageLine(const QString& line);
void HideMessageWindow();

// Shows the progress window with the bar at `min` of min..max, advancing by `step`.
void ShowProgress(int min, int max, int step, const QString& header);
// The text of the current step; advances the bar and the remaining-time estimate.
void StepProgress(const QString& text);
void HideProgress();
