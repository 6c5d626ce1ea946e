#include "CommandLineFiles.h"
#include "ConverterApp.h"

#include "app/LanguageResources.h"
#include "app/MemoryReuse.h"
#include "app/Session.h"
#include "app/SettingsFile.h"
#include "app/WorkingFolder.h"
#include "conversion/OfficeVersionCheck.h"

#include <QDir>

int main(int argc, char* argv[])
{
    KeepFreedMemoryForReuse();
    ConverterApp app(argc, argv);
    Session& session = app.CurrentSession();
    StartupSteps steps;
    steps.loadLanguageLibrary = [] { LoadLanguageLibrary(); };
    steps.loadSettings = [&session] { return LoadSettings(session.Settings()); };
    steps.createWorkingFolder = [&session] {
        QString folder;
        const bool created = CreateWorkingFolder(&folder);
        session.SetWorkingFolder(folder);
        return created;
    };
    steps.checkOfficeAvailable = [&session] { CheckOfficeAvailable(session); };
    steps.saveSettings = [&session] { SaveSettings(session.Settings()); };
    steps.unloadLanguageLibrary = [] { UnloadLanguageLibrary(); };
    steps.removeWorkingFolder = [&session] { RemoveWorkingFolder(session.WorkingFolder()); };
    return app.Run(steps, QString(), CommandLineFiles(app.Application().arguments(), QDir::currentPath()));
}
