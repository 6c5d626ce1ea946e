#pragma once

#include "OfficeEngine.h"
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

    // How long the office may take for a deck of that many bytes: the office needs more time
    // for a bigger deck, but a hanging office must not hold the user forever.
    static qint64 TimeLimitMs(qint64 deckBytes);
    // Replaces the limit above (0 restores it); tests use a short one.
    void SetTimeLimitMs(qint64 ms) { m_timeLimitOverride = ms; }
    // How long a group that got SIGTERM has before SIGKILL.
    void SetKillGraceMs(int ms) { m_killGraceMs = ms; }

    // The office's start program on this machine, or empty.
    static QString FindProgram();
    // The version text read from the installation beside program, without starting it.
    static QString ReadInstalledVersion(const QString& program);

private:
    OfficeStatus ConvertToPdf(const QString& deckPath, const WorkerStatusFlag& status, QByteArray* pdf);

    QString m_program;
    QString m_profileFolder;
    qint64 m_timeLimitOverride = 0;
    int m_killGraceMs = 5000;
    PdfSlides m_slides;
};
