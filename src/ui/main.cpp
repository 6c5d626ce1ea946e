/*
 * Starts the desktop program: reads the options, makes the application and hands its Run the start
 * and end steps as callbacks. The steps share the session and two locals of main, the folder lock
 * and the list of left folders, by reference, so these must live until Run returns.
 * createWorkingFolder fills the list that offerLeftWork passes on.
 */
#include "CommandLineFiles.h"
#include "ConverterApp.h"
#include "ProgramOptions.h"
#include "ScreenLanguage.h"
#include "session/PresentationController.h"

#include "app/LanguagePack.h"
#include "app/MemoryReuse.h"
#include "session/Session.h"
#include "app/SettingsFile.h"
#include "app/FolderLock.h"
#include "app/WorkingFolder.h"
#include "session/OfficeVersionCheck.h"
#include "session/PresentationJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

int main(int argc, char* argv[])
{
    QStringList arguments;
    // Taken from argv because the options are read before the application object exists.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const ProgramOptions options = ReadProgramOptions(arguments, stdout, stderr);
    if (options.exitStatus)
        return *options.exitStatus;
    KeepFreedMemoryForReuse();
    ConverterApp app(argc, argv);
    Session& session = app.CurrentSession();
    StartupSteps steps;
    steps.loadLanguageLibrary = [&session] {
        session.UseLanguagePack(LanguagePack::ChooseFor(QCoreApplication::applicationDirPath(), QLocale::system()));
        SpeakEnglishWithoutJapaneseFont(session);
    };
    steps.loadSettings = [&session] { return LoadSettings(session.Settings()); };
    // The working folder stays this copy's until main returns, after it has been removed.
    std::unique_ptr<FolderLock> workingFolderLock;
    QStringList leftFolders;
    steps.createWorkingFolder = [&session, &workingFolderLock, &leftFolders] {
        QString folder;
        const bool created = CreateWorkingFolder(session.Messages(), &folder, &workingFolderLock, &leftFolders);
        // The folder is handed over even when creation failed; only the return value tells Run.
        session.SetWorkingFolder(folder);
        return created;
    };
    steps.offerLeftWork = [&leftFolders](MainDialog& window) {
        window.Controller().OfferLeftPresentations(leftFolders);
    };
    steps.checkOfficeAvailable = [&session] { CheckOfficeAvailable(session); };
    steps.warmOffice = [&session] {
        if (session.PowerPointAvailable)
            session.WarmUp().Start(session.MakeOfficeEngine());
    };
    steps.saveSettings = [&session] { SaveSettings(session.Settings()); };
    steps.unloadLanguageLibrary = [&session] { session.UseLanguagePack(nullptr); };
    steps.removeWorkingFolder = [&session] {
        // The journal is forgotten while the working folder is still there.
        ForgetJournal(session);
        RemoveWorkingFolder(session.WorkingFolder());
    };
    // The list has the shape of argv, program first and files after it. value(0) gives an empty
    // string when argc is 0.
    return app.Run(steps, QString(), CommandLineFiles(QStringList{arguments.value(0)} + options.files, QDir::currentPath()));
}
