#pragma once

#include <QString>

// Our render workers ("kvpx-render" for the office, "kvpx-render-pdf" for PDFs), installed
// beside the program that runs them; empty when not there. Tests name the folder they built
// them in (an empty folder: none are found).
QString RenderWorkerProgram(const QString& name);
void SetRenderWorkerFolder(const QString& folder);
inline const QString kOfficeRenderWorker = QStringLiteral("kvpx-render");
inline const QString kPdfRenderWorker = QStringLiteral("kvpx-render-pdf");

// The office installation's program folder holding the library its C API loads (libmergedlo),
// from its start program; empty when the installation has none (an older or another office).
QString OfficeKitProgramFolder(const QString& officeProgram);
