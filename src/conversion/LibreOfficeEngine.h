#pragma once

#include "OfficeEngine.h"
#include "OfficeProcess.h"
#include "OfficeSandbox.h"
#include "PdfSlides.h"

#include <QString>

// The office suite in headless mode turns the deck into a PDF in a private job folder; poppler
// draws each page. A PDF deck is read directly, without the office.
class LibreOfficeEngine final : public OfficeEngine {
public:
    // program: the office's start program (found on this machine when empty);
    // profileFolder: the office profile to use (the user's cache when empty).
    explicit LibreOfficeEngine(QString program = QString(), QString profileFolder = QString());
    ~LibreOfficeEngine() override;

    bool IsInstalled() override;
    QString VersionText() override;
    OfficeStatus Open(const QString& deckPath, const WorkerStatusFlag& status) override;
    int SlideCount() const override;
    QSizeF SlideSize(int number) const override;
    QImage ExportSlide(int number, const QSize& size) const override;
    void Close() override;

    // When a run of the office is given up (tests use short limits). The version query, a quick
    // start of the office, gets a few seconds at most.
    void SetLimits(const OfficeProcess::Limits& limits) { m_limits = limits; }
    const OfficeProcess::Limits& Limits() const { return m_limits; }
    // The sandbox conversions run in (bwrap from PATH unless set). Where it cannot be made, the
    // office runs without it, guarded by its profile's settings alone.
    void SetSandbox(const OfficeSandbox& sandbox) { m_sandbox = sandbox; }

    // The office's start program on this machine, or empty.
    static QString FindProgram();
    // The version text read from the installation beside program, without starting it.
    static QString ReadInstalledVersion(const QString& program);

private:
    OfficeStatus ConvertToPdf(const QString& deckPath, const WorkerStatusFlag& status, QByteArray* pdf);

    QString m_program;
    QString m_profileFolder;
    OfficeProcess::Limits m_limits;
    OfficeSandbox m_sandbox = OfficeSandbox::Default();
    PdfSlides m_slides;
};
