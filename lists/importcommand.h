#pragma once
// "velmora --import FILE [--title TITLE]": imports a list as an own book without a window.

#include "folders.h"

#include <QStringList>

namespace lists {

/// Exit codes of the import command.
enum ImportExit { imported = 0, usageError = 1, refused = 2, notSaved = 3 };

struct ImportResult;
/// What an import left out, one line each: the notes by line, then the unknown words.
QStringList importNotes(const ImportResult &result);

/// True when the command line asks for an import.
bool importRequested(const QStringList &arguments);

/// Runs the import the arguments ask for into the player's folder of `folders`, the
/// dictionary beside its books; says what it did on standard output and why it refused on
/// standard error. Needs only a QCoreApplication.
int runImportCommand(const QStringList &arguments, const Folders &folders);

} // namespace lists
