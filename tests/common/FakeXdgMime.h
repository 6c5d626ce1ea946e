#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

// Stands in for the desktop's "xdg-mime" while it lives: a script first on PATH that answers
// every query with `answer` (nothing: no application) and exits with `exitCode`. With
// `present` false, PATH holds no xdg-mime at all.
class FakeXdgMime {
public:
    explicit FakeXdgMime(const QByteArray& answer, int exitCode = 0, bool present = true)
        : m_oldPath(qgetenv("PATH"))
    {
        if (present) {
            QFile script(m_folder.filePath(QStringLiteral("xdg-mime")));
            if (script.open(QIODevice::WriteOnly)) {
                script.write("#!/bin/sh\n");
                if (!answer.isEmpty())
                    script.write("echo '" + answer + "'\n");
                script.write("exit " + QByteArray::number(exitCode) + "\n");
                script.close();
                script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        // /bin stays for the script's shell; an xdg-mime there would be found after this one.
        qputenv("PATH", QFile::encodeName(m_folder.path()) + (present ? ":" + m_oldPath : QByteArray()));
    }
    ~FakeXdgMime() { qputenv("PATH", m_oldPath); }

    FakeXdgMime(const FakeXdgMime&) = delete;
    FakeXdgMime& operator=(const FakeXdgMime&) = delete;

private:
    QByteArray m_oldPath;
    QTemporaryDir m_folder;
};
