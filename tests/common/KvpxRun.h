#pragma once

// Runs kvpx in-process for the command-line tests and keeps what it printed.

#include "app/MessageFormat.h"
#include "app/SettingsFile.h"
#include "app/TextTable.h"
#include "cli/Cli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QString>
#include <QStringList>
#include <QTextStream>

struct KvpxRun {
    int status = -1;
    QString out;
    QString err;
};

// The run speaks the pack given, as kvpx speaks the one beside it.
inline KvpxRun RunKvpx(const QStringList& args, std::unique_ptr<LanguagePack> pack = nullptr)
{
    KvpxRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.status = RunCli(args, out, err, std::move(pack));
    out.flush();
    err.flush();
    return r;
}

// Puts the user's settings file in place for kvpx (none at all for an empty body) and tells
// afterwards whether kvpx left it as it was: kvpx reads the settings but never writes them.
class SettingsFileFixture {
public:
    explicit SettingsFileFixture(const QByteArray& body) : m_body(body)
    {
        const QString folder = QFileInfo(SettingsFilePath()).path();
        QDir(folder).removeRecursively();
        if (body.isEmpty())
            return;
        QFile file(SettingsFilePath());
        m_placed = QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) && file.write(body) == body.size();
    }

    bool Placed() const { return m_body.isEmpty() || m_placed; }

    bool Untouched() const
    {
        if (m_body.isEmpty())
            return !QFileInfo::exists(QFileInfo(SettingsFilePath()).path());
        QFile file(SettingsFilePath());
        return file.open(QIODevice::ReadOnly) && file.readAll() == m_body;
    }

private:
    QByteArray m_body;
    bool m_placed = false;
};

// A message's text as kvpx prints it (in the program's own texts), its placeholders filled with VALUES.
inline QString Text(int number, const QVariantList& values = {})
{
    return FormatMessageText(TextTable::BuiltIn()->Text(number), values);
}
