#pragma once
// The error report: the one way an error that escapes a handler reaches the player.

#include <QString>

class QWidget;

/// The text of the exception being handled, for use inside a catch block: the window's words
/// for a VelmoraError (VelmoraError::text, defined here), what() of another standard exception,
/// "Unknown error" otherwise.
QString currentErrorText();

/// Shows `text` in the program's error box over `parent` (may be null) and waits for OK.
void showErrorReport(QWidget *parent, const QString &text);
