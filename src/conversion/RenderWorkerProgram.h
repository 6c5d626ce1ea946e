#pragma once

#include <QString>

// Our render worker, "kvpx-render", installed beside the program that runs it; empty when it is
// not there. Tests name the one they built.
QString RenderWorkerProgram();
void SetRenderWorkerProgram(const QString& path);

// The office installation's program folder holding the library its C API loads (libmergedlo),
// from its start program; empty when the installation has none (an older or another office).
QString OfficeKitProgramFolder(const QString& officeProgram);
