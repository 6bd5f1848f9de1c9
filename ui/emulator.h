#pragma once
// Running the current conversion in a C64 emulator: VICE's x64sc (else x64),
// found on PATH or chosen once by the user and remembered. The emulator runs
// as a process of its own; closing the program leaves it alone.

#include <QString>

#include "conversion_document.h"

namespace duoframe {

// The emulator to run: the one chosen by the user if it still exists, else
// x64sc, else x64 on PATH; empty when there is none.
QString FindEmulator();

// Writes the document's conversion as a C64 program to a new temporary file
// (kept for the emulator, which may read it at any time) and starts
// `emulator` on it with autostart. On success `program` names the file.
[[nodiscard]] DocumentError RunInEmulator(const QString& emulator,
                                          const ConversionDocument& document, QString& program);

}  // namespace duoframe
