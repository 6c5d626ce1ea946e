#pragma once

// A presentation being edited and stored in tests of the save: real files in temporary folders.

#include "ImageTestTools.h"
#include "document/Presentation.h"
#include "document/SaveToFolder.h"
#include "document/StoredLayout.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace SaveFixtures {

using ImageTestTools::ReadBytes;
using ImageTestTools::WriteBytes;

using ::Files;

// A presentation being edited: its images in a working folder of their own, each with bytes
// that tell it apart.
struct Editing {
    QTemporaryDir ownWorking;
    QString working = ownWorking.path();
    Presentation presentation;
    QHash<QString, QByteArray> bytes;

    explicit Editing(const QString& workingFolder = QString())
    {
        if (!workingFolder.isEmpty())
            working = workingFolder;
        presentation.SetInterval(10);
        presentation.SetRepeat(1);
        presentation.SetEffect(1283);
    }
    void Add(const QString& name, int size = 3000)
    {
        QByteArray data = name.toUtf8() + ':';
        while (data.size() < size)
            data += QByteArray::number(data.size() * 7919 % 1000) + ' ';
        data.truncate(size);
        QVERIFY(WriteBytes(JoinIn(name), data));
        bytes.insert(name, data);
        QVERIFY(presentation.AppendPlain(name, 0, 0));
    }
    void AddMany(int count, int size = 3000)
    {
        for (int i = 1; i <= count; ++i)
            Add(QStringLiteral("PPTConvD-%1.jpg").arg(i, 3, 10, QLatin1Char('0')), size);
    }
    QString JoinIn(const QString& name) const { return working + QLatin1Char('/') + name; }
    // Every image is in the working folder with the bytes it had.
    bool Intact() const
    {
        for (const ImageEntry& e : presentation.Entries()) {
            if (ReadBytes(JoinIn(e.FileName)) != bytes.value(e.FileName))
                return false;
        }
        return true;
    }
    // The stored folder holds each image under its stored name with the working bytes.
    bool StoredIn(const QString& folder, const QString& name) const
    {
        for (int i = 0; i < presentation.Count(); ++i) {
            const QString stored = NumberedName(name + QLatin1Char('-'), i + 1, presentation.Entry(i).FileName);
            if (ReadBytes(folder + QLatin1Char('/') + stored) != bytes.value(presentation.Entry(i).FileName))
                return false;
        }
        return true;
    }
};

// Runs the save's job directly, calling onStep after each of its steps.
inline JobRunner StepHook(std::function<void(int)> onStep, QList<int>* totals = nullptr)
{
    return [onStep, totals](const JobFunction& job) {
        int steps = 0;
        JobReport report;
        report.total = [totals](int n) { if (totals) totals->append(n); };
        report.step = [&steps, onStep] { onStep(++steps); };
        WorkerStatusFlag status{WorkerStatus::Running};
        job(report, status);
    };
}

inline QStringList NumberedNames(const QString& name, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(NumberedName(name + QLatin1Char('-'), i, QStringLiteral(".jpg")));
    return names;
}

} // namespace SaveFixtures
