#pragma once
// The built-in help texts of the calculator's windows ("?").
#include <QString>

#include <initializer_list>
#include <utility>

namespace yz::calc {

// Writes the text to a new file of its own in the temporary folder and opens it in the text
// viewer; the file is left in place. When the desktop names no viewer for plain text, or the
// viewer cannot start or ends badly, the same text shows in a read-only window over the window
// whose "?" asked for it, titled after that window's caption. Nothing is reported.
void showTextInNotepad(const QString& text);

// A help text from its lines, each given as its leading blanks and its text; CR LF between lines.
QString helpTextFromLines(std::initializer_list<std::pair<int, const char*>> lines);

// The command that opens the help files (program, no shell).
QString textViewerProgram();

} // namespace yz::calc
